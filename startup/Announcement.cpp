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

ByteSet Fetch(const Text& address, Cancellation* cancel) {
  DirectWebRequestParams request{address};
  request.cancel = cancel;
  return DirectWebRequest(request);
}

}  // namespace

Announcement ParseAnnouncement(std::string_view page) {
  const Text block = PercentDecode(TextBetween(page, "<p>--------", "----------------"), true);
  Announcement fields;
  fields.latestVersion = Field(block, "【最新版本号】", "--------</p><p");
  Field(block, "【更新时间】", "--------</p><p>");  // cut, and not kept
  fields.pictureAddress = Field(block, "【图片地址】", "--------</p><p>");
  fields.notes = Field(block, "【软件说明】", "--------</p><p>");
  fields.updateAddress = Field(block, "【更新地址】", "--------</p><p>");
  fields.openAddress = Field(block, "【adress】", "--------");
  return fields;
}

AnnouncementRead ReadAnnouncement(const Text& address, Cancellation* cancel) {
  AnnouncementRead read;
  read.fields = ParseAnnouncement(ToText(Fetch(address, cancel)));
  if (cancel && cancel->Cancelled()) return read;
  read.picture = Fetch(read.fields.pictureAddress, cancel);
  return read;
}

Text AnnouncedVersionText(const Announcement& announcement) {
  static const Text name = Utf8ToGbk("Lumik课堂全站解析工具");
  return name + announcement.latestVersion;
}

}  // namespace lumiq
