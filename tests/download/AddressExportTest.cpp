// The address export without widgets: its exact bytes by quality, the edges of
// its block of rows, and a file written whole and replaced whole.
#include <gtest/gtest.h>

#include <filesystem>

#include "download/AddressExport.h"
#include "download/ReplaceFile.h"
#include "download/SafeFileName.h"
#include "tests/support/TempDir.h"
#include "text/CharsetConvert.h"

namespace lumiq {
namespace {

std::string Utf8(const ByteSet& gbk) { return GbkToUtf8(ToText(gbk)); }

LessonRow Row(const std::string& index, const std::string& utf8Name, const std::string& address) {
  return {index, Utf8ToGbk(utf8Name), {}, address};
}

TEST(AddressExport, ContentByQuality) {
  const std::vector<LessonRow> rows = {Row("1", "第1课 开始", "https://m/1/v.f20.mp4"),
                                       Row("2", "第2课", "https://m/2/v.f20.mp4")};
  const std::string block =
      "\r\n\r\n第1课 开始\r\n 课程下载地址：https://m/1/v.f20.mp4\r\n\r\n第2课\r\n "
      "课程下载地址：https://m/2/v.f20.mp4";
  const std::string closing = "\r\n\r\n【Brevant·每日分享】";
  struct {
    Quality quality;
    std::string firstLine;
    std::string fileName;
  } cases[] = {
      {Quality::Audio, "【Brevant·每日分享】\r\n", "[课]【音频】.txt"},
      {Quality::StandardDefinition, "【Brevant·每日分享】\r\n", "[课]【普清】.txt"},
      {Quality::HighDefinition, "【Brevant·每日分享\r\n", "[课]【高清】.txt"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8(ExportContent(rows, c.quality)), c.firstLine + block + closing);
    EXPECT_EQ(GbkToUtf8(ExportFileName(Utf8ToGbk("课"), c.quality)), c.fileName);
  }
  // The content's own bytes: GBK, no byte-order mark, no final line break.
  ByteSet bytes = ExportContent(rows, Quality::Audio);
  EXPECT_EQ(ToText(bytes).substr(0, 2), "\xA1\xBE");
  EXPECT_NE(bytes.back(), '\n');
}

TEST(AddressExport, EdgesOfTheRowsBlock) {
  EXPECT_EQ(Utf8(ExportContent({}, Quality::Audio)), "【Brevant·每日分享】\r\n\r\n\r\n【Brevant·每日分享】");
  // Spaces at the block's ends go; only the last row's address ends the block.
  const std::vector<LessonRow> rows = {Row("1", "  a", "u1  "), Row("2", "b", "u2   ")};
  EXPECT_EQ(Utf8(ExportContent(rows, Quality::StandardDefinition)),
            "【Brevant·每日分享】\r\n\r\n\r\n  a\r\n 课程下载地址：u1  \r\n\r\nb\r\n "
            "课程下载地址：u2\r\n\r\n【Brevant·每日分享】");
  EXPECT_EQ(GbkToUtf8(ExportFileName("", Quality::Audio)), "[]【音频】.txt");
  EXPECT_EQ(GbkToUtf8(ExportFileName("../../x", Quality::Audio)), "[.._.._x]【音频】.txt");
}

TEST(AddressExport, WrittenWholeAndReplaced) {
  test::TempDir folder;
  const Text title = Utf8ToGbk("课程");
  ASSERT_TRUE(ExportAddresses(folder.Path(), title, {Row("1", "a", "u1")}, Quality::Audio));
  ASSERT_TRUE(ExportAddresses(folder.Path(), title, {Row("1", "b", "u2")}, Quality::Audio));
  ASSERT_TRUE(ExportAddresses(folder.Path(), title, {}, Quality::HighDefinition));
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"[课程]【音频】.txt", "[课程]【高清】.txt"}));
  EXPECT_EQ(test::ReadWholeFile(folder / "[课程]【音频】.txt"),
            ToText(ExportContent({Row("1", "b", "u2")}, Quality::Audio)));
  struct stat info;
  ASSERT_EQ(stat((folder / "[课程]【音频】.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(ReplaceFile, WholeOrNothing) {
  test::TempDir folder;
  test::WriteWholeFile(folder / "f.txt", "old content");
  EXPECT_TRUE(ReplaceFileContent(folder / "f.txt", ToBytes("new")));
  EXPECT_EQ(test::ReadWholeFile(folder / "f.txt"), "new");
  // A name as long as a safe name can be (250 bytes).
  const std::string longest = std::string(246, 'a') + ".txt";
  EXPECT_TRUE(ReplaceFileContent(folder / longest, ToBytes("long")));
  EXPECT_EQ(test::ReadWholeFile(folder / longest), "long");
  std::filesystem::remove(folder / longest);
  // No folder to write into; a folder standing where the file should go.
  EXPECT_FALSE(ReplaceFileContent(folder / "missing/f.txt", ToBytes("x")));
  std::filesystem::create_directory(folder / "taken");
  test::WriteWholeFile(folder / "taken/inside", "kept");
  EXPECT_FALSE(ReplaceFileContent(folder / "taken", ToBytes("x")));
  EXPECT_EQ(test::ReadWholeFile(folder / "taken/inside"), "kept");
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"f.txt", "taken"})) << "no temporary file left beside";
}

}  // namespace
}  // namespace lumiq
