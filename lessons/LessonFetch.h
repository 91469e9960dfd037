#pragma once
// Fetching a series' lessons from the site's lesson API, without widgets: the
// window runs FetchLessons on a worker thread and lists the result.
#include <vector>

#include "lessons/LessonRow.h"
#include "net/Cancellation.h"
#include "text/Text.h"

namespace lumiq {

// A lesson as the API lists it, before the address is chosen for a quality.
struct ListedLesson {
  Text name;
  Text voiceAddress;  // "video_voice_url"
};

// The text after the last "/"; empty without "/" or when the address ends with it.
Text SeriesIdFromAddress(std::string_view address);

// The lesson API address of a series on the site (`siteUrl` without a trailing "/").
Text LessonApiAddress(std::string_view siteUrl, std::string_view seriesId);

// Asks the API and reads its answer; empty when anything fails or the
// exchange is cancelled.
std::vector<ListedLesson> FetchLessons(std::string_view siteUrl, std::string_view seriesId,
                                       Cancellation* cancel = nullptr);

// The lessons of the API's answer (UTF-8 bytes): converted to GBK, parsed,
// and each item's name and address read; empty when it is not such an answer.
std::vector<ListedLesson> ReadLessonAnswer(const ByteSet& body);

// The media address of a lesson for a quality: the audio address, or the
// video rendition written in its place.
Text AddressForQuality(const Text& voiceAddress, Quality quality);

}  // namespace lumiq
