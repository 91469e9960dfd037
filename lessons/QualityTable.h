#pragma once
// What each quality means, in one table: the rendition its media address
// names, the extension of its files and how its address export is named and
// begins. The commands look a quality up here and never grow switches of their own.
#include "lessons/LessonRow.h"

namespace lumiq {

struct QualityTraits {
  Quality quality;
  Text rendition;        // the last part of the media address
  Text extension;        // of a downloaded lesson
  Text exportSuffix;     // of the export file, after "[" + course title (GBK)
  Text exportFirstLine;  // of the export file, with its line break (GBK)
};

// The audio rendition, as the lesson API gives every address.
inline constexpr std::string_view kAudioRendition = "v.f1020.mp3";

const QualityTraits& TraitsOf(Quality quality);

}  // namespace lumiq
