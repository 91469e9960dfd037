/*
 * Builds the lesson API address for a series, fetches the answer and reads each listed item's name
 * and audio address into ListedLesson values. AddressForQuality later turns such an audio address
 * into the address of the chosen quality by swapping the rendition at its end.
 */
#include "lessons/LessonFetch.h"

#include "json/JsonDocument.h"
#include "lessons/QualityTable.h"
#include "lessons/ReplaceTexts.h"
#include "net/WebRequest.h"
#include "text/CharsetConvert.h"
#include "text/TextSearch.h"

namespace lumiq {

Text SeriesIdFromAddress(std::string_view address) {
  long slash = FindLast(address, "/");
  if (slash < 0) return {};
  return Text(address.substr(static_cast<std::size_t>(slash)));
}

Text LessonApiAddress(std::string_view siteUrl, std::string_view seriesId) {
  std::string_view site = siteUrl.ends_with("/") ? siteUrl.substr(0, siteUrl.size() - 1) : siteUrl;
  return Text(site) + "/api/lesson/series/lessons?series_id=" + Text(seriesId);
}

std::vector<ListedLesson> FetchLessons(std::string_view siteUrl, std::string_view seriesId,
                                       Cancellation* cancel) {
  WebRequestParams request{LessonApiAddress(siteUrl, seriesId)};
  request.cancel = cancel;
  return ReadLessonAnswer(WebRequest(request));
}

std::vector<ListedLesson> ReadLessonAnswer(const ByteSet& body) {
  // Read as the answer's GBK conversion would be (a leading byte-order mark
  // dropped, the text ending at a NUL), without converting all of it there
  // and back: only the texts read are converted.
  std::string_view utf8(reinterpret_cast<const char*>(body.data()), body.size());
  if (utf8.starts_with("\xEF\xBB\xBF")) utf8.remove_prefix(3);
  JsonDocument document;
  document.ParseUtf8(utf8);
  std::vector<ListedLesson> lessons;
  // Items are counted first and then read by zero-based index: with a count of 2, the texts come
  // from data.items[0] and data.items[1], in the answer's order.
  long count = document.CountMembers("data.items");
  lessons.reserve(static_cast<std::size_t>(count));
  for (long i = 1; i <= count; ++i) {
    Text item = "data.items[" + std::to_string(i - 1) + "]";
    lessons.push_back(
        {document.GetMemberText(item + ".name"), document.GetMemberText(item + ".video_voice_url")});
  }
  // The parsed document is cleared once both texts of every item have been copied out.
  document.ClearDocument();
  return lessons;
}

Text AddressForQuality(const Text& voiceAddress, Quality quality) {
  const QualityTraits& traits = TraitsOf(quality);
  // Audio needs no rewrite. Other qualities replace the audio rendition, ignoring case, with their
  // own: with the default arguments, ".../v.f1020.mp3" becomes ".../v.f20.mp4" for standard
  // definition.
  if (traits.rendition == kAudioRendition) return voiceAddress;
  return ReplaceTexts(voiceAddress, {{Text(kAudioRendition), traits.rendition}});
}

}  // namespace lumiq
