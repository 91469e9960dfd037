#include "download/AddressExport.h"

#include "download/ReplaceFile.h"
#include "download/SafeFileName.h"
#include "lessons/QualityTable.h"
#include "text/CharsetConvert.h"

namespace lumiq {
namespace {

// Only the space character: line breaks stay, as a path-blank trim leaves them.
Text TrimSpaceCharacters(const Text& text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == Text::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The GBK text cut to at most `limit` bytes as UTF-8, at a character boundary.
Text CutToUtf8Bytes(const Text& gbk, std::size_t limit) {
  std::string utf8 = GbkToUtf8(gbk);
  if (utf8.size() <= limit) return gbk;
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
  utf8.resize(cut);
  return Utf8ToGbk(utf8);
}

}  // namespace

ByteSet ExportContent(const std::vector<LessonRow>& rows, Quality quality) {
  static const Text addressLabel = Utf8ToGbk("\r\n 课程下载地址：");
  static const Text closingLine = Utf8ToGbk("\r\n\r\n【Brevant·每日分享】");
  Text block;
  for (const LessonRow& row : rows) block += "\r\n\r\n" + row.name + addressLabel + row.downloadAddress;
  return ToBytes(TraitsOf(quality).exportFirstLine + TrimSpaceCharacters(block) + closingLine);
}

Text ExportFileName(const Text& courseTitle, Quality quality) {
  // A long title gives way, never the quality's mark: cleaned first (what
  // the name cannot hold takes no room), then cut to what is left beside "["
  // and the suffix; the name as a whole needs no cut of its own, and the
  // three qualities of one course keep three files.
  const Text& suffix = TraitsOf(quality).exportSuffix;
  const std::size_t titleBudget = kMaxSafeNameBytes - 1 - GbkToUtf8(suffix).size();
  return MakeSafeFileName("[" + CutToUtf8Bytes(CleanNameCharacters(courseTitle), titleBudget) + suffix);
}

bool ExportAddresses(const Text& programDirectory, const Text& courseTitle,
                     const std::vector<LessonRow>& rows, Quality quality) {
  return ReplaceFileContent(programDirectory + "/" + ExportFileName(courseTitle, quality),
                            ExportContent(rows, quality));
}

}  // namespace lumiq
