// Where a course's files go, without widgets: hostile names from the site stay
// in their folder, and long names keep what follows them.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "download/AddressExport.h"
#include "download/CourseFiles.h"
#include "download/SafeFileName.h"
#include "tests/support/HostileNames.h"
#include "tests/support/TempDir.h"
#include "text/CharsetConvert.h"

namespace lumiq {
namespace {
// Builds lesson paths, course folders and address-export names from site text and checks them
// without any widgets. The Row helper turns a UTF-8 lesson name into the GBK text LessonFilePath
// takes, and each result is turned back to UTF-8 before it is checked. The first test crosses
// every hostile name as course title with every hostile name as lesson name and checks the path
// stays inside the program folder. It also checks fallbacks, cuts and that CreateCourseFolder
// rewrites or skips bad titles. The second test checks that over-long titles and names are
// shortened while the quality mark, the "(n)" and the extension are kept.
LessonRow Row(const std::string& index, const std::string& utf8Name, const std::string& address) {
  // The name is converted with Utf8ToGbk because the assertions read it back with GbkToUtf8. The
  // third field is left empty.
  return {index, Utf8ToGbk(utf8Name), {}, address};
}

TEST(CourseFiles, HostileNamesStayInTheirFolder) {
  test::TempDir program;
  const std::vector<std::string> hostile = test::HostileNames();
  for (const std::string& title : hostile) {
    for (const std::string& name : hostile) {
      // Every title is paired with every name, so a safe title cannot hide an unsafe name, and the
      // reverse.
      Text path = LessonFilePath(program.Path(), Utf8ToGbk(title), Row("7", name, "u"), ".mp4");
      // lexically_normal folds any ".." into the front of the path, so an escape shows up below as
      // a leading "..".
      std::filesystem::path onDisk = std::filesystem::path(GbkToUtf8(path)).lexically_normal();
      const std::filesystem::path inside = onDisk.lexically_relative(program.Path());
      const std::string relative = inside.string();
      SCOPED_TRACE(title + " / " + name + " -> " + GbkToUtf8(path));
      EXPECT_FALSE(relative.empty());
      // rfind with position 0 only tests for a prefix. A relative path starting with ".." would
      // lie outside the program folder.
      EXPECT_NE(relative.rfind("..", 0), 0u);
      // At most two parts: an optional course folder and the file itself.
      EXPECT_LE(std::distance(inside.begin(), inside.end()), 2) << "a course folder at most";
      EXPECT_TRUE(GbkToUtf8(path).ends_with(".mp4"));
      // The 5 spare bytes fit a "(99)" from NumberedName plus the ";" the engine appends to the
      // temporary name, so both still fit in 255.
      EXPECT_LE(onDisk.filename().string().size() + 5, 255u);
      // 0xE2 is the UTF-8 lead byte of every character from U+2000 to U+2FFF. With none left, no
      // direction override from that block survives.
      EXPECT_EQ(onDisk.filename().string().find('\xE2'), std::string::npos) << "no override left";
    }
  }
  // An empty title makes no course folder, and an empty lesson name falls back to the index:
  // "3.mp3".
  EXPECT_EQ(GbkToUtf8(LessonFilePath("/p", "", Row("3", "", "u"), ".mp3")), "/p/3.mp3");
  // When a lesson name is given, the index is not added to it.
  EXPECT_EQ(GbkToUtf8(LessonFilePath("/p", Utf8ToGbk("课"), Row("3", "第3课", "u"), ".mp4")),
            "/p/课/第3课.mp4");
  const std::string longChinese = hostile[11];
  Text cut = LessonFilePath("/p", "", Row("1", longChinese, "u"), ".mp4");
  EXPECT_TRUE(GbkToUtf8(cut).ends_with("中.mp4"));
  // Neither the index nor the text past the cut shows in the name, so the two paths are equal.
  EXPECT_EQ(cut, LessonFilePath("/p", "", Row("2", longChinese + "different tail", "u"), ".mp4"))
      << "equal after the cut: the engine numbers the second";
  CreateCourseFolder(program.Path(), Utf8ToGbk("../escape"));
  CreateCourseFolder(program.Path(), "");
  // "../escape" is written as "_escape", and the empty title makes no folder at all.
  EXPECT_EQ(program.Names(), std::vector<std::string>{"_escape"});
}

// A course title or lesson name of 100 Chinese characters (300 bytes on disk)
// gives way to what follows it: the quality's mark, the "(n)", the extension.
TEST(CourseFiles, LongNamesKeepWhatFollowsThem) {
  // 100 copies of a 3-byte UTF-8 character make 300 bytes, more than the 250 a row may take.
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
    // Cuts remove whole 3-byte characters, so up to 2 bytes may go unused: the names come to 248
    // to 250 bytes, or 252 to 254.
    EXPECT_GE(name.size(), row.limit - 2) << "no more of the name cut than must go";
    // The cut keeps the start of the title or name and drops its end.
    EXPECT_NE(name.find("课课课"), std::string::npos);
    names.insert(name);
  }
  // All nine names differ: the endings, the quality marks and the kept "甲" keep them apart.
  EXPECT_EQ(names.size(), std::size(rows));

  test::TempDir folder;
  for (Quality quality : {Quality::Audio, Quality::StandardDefinition, Quality::HighDefinition})
    EXPECT_TRUE(ExportAddresses(folder.Path(), title, {Row("1", "a", "u")}, quality));
  // Each quality's mark makes its own export name for the same title.
  EXPECT_EQ(folder.Names().size(), 3u) << "three files, none replacing another";
}

}  // namespace
}  // namespace lumiq
