#include "startup/Announcement.h"

#include "net/DirectWebRequest.h"
#include "text/CharsetConvert.h"
#include "text/PercentDecode.h"
#include "text/TextPieces.h"

namespace lumiq {
namespace {

// Labels and end markers as the page writes them (UTF-8 in this file, GBK in the block).
Text Field(const Text& block, const char* utf8Label, std::string_view endMarker) {
  return TextBetween(block, Utf8ToGbk(utf8Label), endMarker);
}

// The page is UTF-8, not GBK: its block markers are ASCII and are found byte by
// byte, since a character search that steps over two-byte characters can take
// the "<" after a UTF-8 character of odd length as that character's second byte.
std::string_view BlockOf(std::string_view page) {
  constexpr std::string_view kOpening = "<p>--------";
  constexpr std::string_view kClosing = "----------------";
  std::size_t start = page.find(kOpening);
  if (start == std::string_view::npos) return {};
  start += kOpening.size();
  std::size_t end = page.find(kClosing, start);
  if (end == std::string_view::npos) return {};
  return page.substr(start, end - start);
}

ByteSet Fetch(const Text& address, Cancellation* cancel) {
  DirectWebRequestParams request{address};
  request.cancel = cancel;
  return DirectWebRequest(request);
}

}  // namespace

Announcement ParseAnnouncement(std::string_view page) {
  const Text block = PercentDecode(BlockOf(page), true);
  Announcement fields;
  fields.latestVersion = Field(block, "【最新版本号】", "--------</p><p");
  Field(block, "【更新时间】", "--------</p><p>");  // cut, and not kept
  fields.pictureAddress = Field(block, "【图片地址】", "--------</p><p>");
  fields.notes = Field(block, "【软件说明】", "--------</p><p>");
  fields.updateAddress = Field(block, "【更新地址】", "--------</p><p>");
  fields.openAddress = Field(block, "【adress】", "--------");
  return fields;
}

Announcement ReadAnnouncement(const Text& address, Cancellation* cancel) {
  return ParseAnnouncement(ToText(Fetch(address, cancel)));
}

ByteSet FetchAnnouncedPicture(const Announcement& announcement, Cancellation* cancel) {
  return Fetch(announcement.pictureAddress, cancel);
}

Text AnnouncedVersionText(const Announcement& announcement) {
  static const Text name = Utf8ToGbk("Lumik课堂全站解析工具");
  return name + announcement.latestVersion;
}

}  // namespace lumiq
