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

}  // namespace

ByteSet ExportContent(const std::vector<LessonRow>& rows, Quality quality) {
  static const Text addressLabel = Utf8ToGbk("\r\n 课程下载地址：");
  static const Text closingLine = Utf8ToGbk("\r\n\r\n【Brevant·每日分享】");
  Text block;
  for (const LessonRow& row : rows) block += "\r\n\r\n" + row.name + addressLabel + row.downloadAddress;
  return ToBytes(TraitsOf(quality).exportFirstLine + TrimSpaceCharacters(block) + closingLine);
}

Text ExportFileName(const Text& courseTitle, Quality quality) {
  return MakeSafeFileName("[" + courseTitle + TraitsOf(quality).exportSuffix);
}

bool ExportAddresses(const Text& programDirectory, const Text& courseTitle,
                     const std::vector<LessonRow>& rows, Quality quality) {
  return ReplaceFileContent(programDirectory + "/" + ExportFileName(courseTitle, quality),
                            ExportContent(rows, quality));
}

}  // namespace lumiq
