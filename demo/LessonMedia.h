#pragma once
// Each lesson's own copy of a rendition's media: the same picture and sound,
// marked with the lesson's number where players look past it (a trailing "free"
// box in an MP4 file, an ID3v1 tag after the frames of an MP3 file), so no two
// lessons share their bytes and every copy still plays.
#include <string>

namespace lumiq::demo {

std::string LessonMedia(const std::string& media, const std::string& rendition, int lesson);

}  // namespace lumiq::demo
