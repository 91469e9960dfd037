// Where a course's files go and what the export holds, without widgets: exact
// bytes, hostile names from the site, whole-or-nothing replacement, and the
// decisions of the download commands driven step by step without timers.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "download/AddressExport.h"
#include "download/CourseFiles.h"
#include "download/DownloadSteps.h"
#include "download/ReplaceFile.h"
#include "download/SafeFileName.h"
#include "tests/support/HostileNames.h"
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

TEST(CourseFiles, HostileNamesStayInTheirFolder) {
  test::TempDir program;
  const std::vector<std::string> hostile = test::HostileNames();
  for (const std::string& title : hostile) {
    for (const std::string& name : hostile) {
      Text path = LessonFilePath(program.Path(), Utf8ToGbk(title), Row("7", name, "u"), ".mp4");
      std::filesystem::path onDisk = std::filesystem::path(GbkToUtf8(path)).lexically_normal();
      const std::filesystem::path inside = onDisk.lexically_relative(program.Path());
      const std::string relative = inside.string();
      SCOPED_TRACE(title + " / " + name + " -> " + GbkToUtf8(path));
      EXPECT_FALSE(relative.empty());
      EXPECT_NE(relative.rfind("..", 0), 0u);
      EXPECT_LE(std::distance(inside.begin(), inside.end()), 2) << "a course folder at most";
      EXPECT_TRUE(GbkToUtf8(path).ends_with(".mp4"));
      EXPECT_LE(onDisk.filename().string().size() + 5, 255u);
      EXPECT_EQ(onDisk.filename().string().find('\xE2'), std::string::npos) << "no override left";
    }
  }
  EXPECT_EQ(GbkToUtf8(LessonFilePath("/p", "", Row("3", "", "u"), ".mp3")), "/p/3.mp3");
  EXPECT_EQ(GbkToUtf8(LessonFilePath("/p", Utf8ToGbk("课"), Row("3", "第3课", "u"), ".mp4")),
            "/p/课/第3课.mp4");
  const std::string longChinese = hostile[11];
  Text cut = LessonFilePath("/p", "", Row("1", longChinese, "u"), ".mp4");
  EXPECT_TRUE(GbkToUtf8(cut).ends_with("中.mp4"));
  EXPECT_EQ(cut, LessonFilePath("/p", "", Row("2", longChinese + "different tail", "u"), ".mp4"))
      << "equal after the cut: the engine numbers the second";
  CreateCourseFolder(program.Path(), Utf8ToGbk("../escape"));
  CreateCourseFolder(program.Path(), "");
  EXPECT_EQ(program.Names(), std::vector<std::string>{"_escape"});
}

// A course title or lesson name of 100 Chinese characters (300 bytes on disk)
// gives way to what follows it: the quality's mark, the "(n)", the extension.
TEST(CourseFiles, LongNamesKeepWhatFollowsThem) {
  std::string hundred;
  for (int i = 0; i < 100; ++i) hundred += "课";
  const Text title = Utf8ToGbk(hundred);
  // Padded with characters no name keeps: they take none of the room.
  std::string padded = "甲";
  for (int i = 0; i < 20; ++i) padded += "\t\x01\x7F";
  padded += hundred;
  const Text lessonMp4 = LessonFilePath("/p", "", Row("1", hundred, "u"), ".mp4");
  const struct {
    const char* name;
    Text made;
    std::string ending;
    std::size_t limit;  // 255 bytes, less the room the engine may still need
  } rows[] = {
      {"export, audio", ExportFileName(title, Quality::Audio), "]【音频】.txt", 250},
      {"export, standard", ExportFileName(title, Quality::StandardDefinition), "]【普清】.txt", 250},
      {"export, high", ExportFileName(title, Quality::HighDefinition), "]【高清】.txt", 250},
      {"export, padded title, audio", ExportFileName(Utf8ToGbk(padded), Quality::Audio), "]【音频】.txt",
       250},
      {"export, padded title, high", ExportFileName(Utf8ToGbk(padded), Quality::HighDefinition),
       "]【高清】.txt", 250},
      {"lesson, audio", LessonFilePath("/p", "", Row("1", hundred, "u"), ".mp3"), ".mp3", 250},
      {"lesson, video", lessonMp4, ".mp4", 250},
      {"lesson, numbered", NumberedName(lessonMp4, 2), "(2).mp4", 254},
      {"lesson, numbered 99", NumberedName(lessonMp4, 99), "(99).mp4", 254},
  };
  std::set<std::string> names;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = GbkToUtf8(row.made);
    const std::string name = path.substr(path.rfind('/') + 1);
    EXPECT_TRUE(name.ends_with(row.ending)) << name;
    EXPECT_LE(name.size(), row.limit);
    EXPECT_GE(name.size(), row.limit - 2) << "no more of the name cut than must go";
    EXPECT_NE(name.find("课课课"), std::string::npos);
    names.insert(name);
  }
  EXPECT_EQ(names.size(), std::size(rows));

  test::TempDir folder;
  for (Quality quality : {Quality::Audio, Quality::StandardDefinition, Quality::HighDefinition})
    EXPECT_TRUE(ExportAddresses(folder.Path(), title, {Row("1", "a", "u")}, quality));
  EXPECT_EQ(folder.Names().size(), 3u) << "three files, none replacing another";
}

TEST(DownloadSteps, PercentagesAreWholeAndBounded) {
  struct {
    std::int64_t total, done;
    int percent;
  } cases[] = {{0, 0, 0},
               {-1, 500, 0},
               {1000, 0, 0},
               {1000, 429, 42},
               {1000, 1000, 100},
               {1000, 3000, 100},
               {5LL << 31, 5LL << 30, 50},
               {3, 1, 33}};
  for (const auto& c : cases)
    EXPECT_EQ(ProgressPercent(c.total, c.done), c.percent) << c.total << " " << c.done;
  EXPECT_EQ(GbkToUtf8(PercentText(42)), "已完成42%");
}

// "Download all" over three rows, one deleted, one refused, one failing.
TEST(DownloadSteps, WalkTheRowsByTheManagersAnswers) {
  DownloadSteps steps({{11, "u1", "p1"}, {12, "u2", "p2"}, {13, "u3", "p3"}, {14, "u4", "p4"}});
  std::set<std::uint64_t> listed = {11, 13, 14};  // row 12 was deleted meanwhile
  auto isListed = [&](std::uint64_t id) { return listed.count(id) > 0; };
  auto texts = [](const std::vector<RowText>& rows) {
    std::vector<std::string> out;
    for (const RowText& row : rows) out.push_back(std::to_string(row.rowId) + " " + GbkToUtf8(row.status));
    return out;
  };

  // Another command's task still runs: wait.
  EXPECT_EQ(steps.Next(DownloadState::Receiving, isListed).kind, DownloadSteps::Decision::Kind::Wait);
  auto first = steps.Next(DownloadState::Completed, isListed);
  ASSERT_EQ(first.kind, DownloadSteps::Decision::Kind::Start);
  EXPECT_EQ(first.lesson->address, "u1");
  EXPECT_EQ(GbkToUtf8(steps.Started(true).status), "正在下载");
  EXPECT_EQ(steps.Next(DownloadState::Started, isListed).kind, DownloadSteps::Decision::Kind::Wait);
  EXPECT_EQ(texts(steps.Polled({DownloadState::Started, "", 9000, 0, 0})),
            std::vector<std::string>{"11 已完成0%"});
  EXPECT_EQ(texts(steps.Polled({DownloadState::Receiving, "", 200, 50, 0})),
            std::vector<std::string>{"11 已完成25%"});
  EXPECT_EQ(texts(steps.Polled({DownloadState::Completed, "", 200, 200, 0})),
            (std::vector<std::string>{"11 已完成100%", "11 已经完成"}));

  auto second = steps.Next(DownloadState::Completed, isListed);
  ASSERT_EQ(second.kind, DownloadSteps::Decision::Kind::Start);
  EXPECT_EQ(second.lesson->rowId, 13u) << "the deleted row is skipped, never mistaken for another";
  RowText refused = steps.Started(false);
  EXPECT_EQ(std::to_string(refused.rowId) + " " + GbkToUtf8(refused.status), "13 下载失败");

  auto third = steps.Next(DownloadState::Completed, isListed);
  ASSERT_EQ(third.kind, DownloadSteps::Decision::Kind::Start);
  steps.Started(true);
  EXPECT_EQ(texts(steps.Polled({DownloadState::Failed, "", 200, 120, 0})),
            (std::vector<std::string>{"14 已完成60%", "14 下载失败"}));
  EXPECT_EQ(steps.Next(DownloadState::Failed, isListed).kind, DownloadSteps::Decision::Kind::Done);
  EXPECT_TRUE(steps.Done());
}

}  // namespace
}  // namespace lumiq
