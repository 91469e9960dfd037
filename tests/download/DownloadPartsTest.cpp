// The socket-free parts of downloading: range bookkeeping, names, task data.
#include <gtest/gtest.h>

#include "download/RangePlan.h"
#include "download/SafeFileName.h"
#include "download/TaskData.h"
#include "text/CharsetConvert.h"

namespace lumiq {
namespace {

// A new plan is one open range of unknown length, so it is not complete. Split(1000, 4, 100) makes
// four back-to-back ranges of 250 bytes each, from 0 up to 1000.
TEST(RangePlan, SplitsAdvancesAndRestarts) {
  RangePlan plan;
  EXPECT_EQ(plan.Ranges().size(), 1u);
  EXPECT_FALSE(plan.AllComplete()) << "an open range of unknown length";

  plan.Split(1000, 4, 100);
  ASSERT_EQ(plan.Ranges().size(), 4u);
  EXPECT_EQ(plan.Ranges()[0].begin, 0);
  EXPECT_EQ(plan.Ranges()[3].end, 1000);
  for (std::size_t i = 1; i < 4; ++i) EXPECT_EQ(plan.Ranges()[i].begin, plan.Ranges()[i - 1].end);

  // Advance takes no more than a range has left: 400 bytes are offered to range 0, and it accepts
  // only its 250.
  EXPECT_EQ(plan.Advance(0, 400), 250) << "a range takes only its own bytes";
  EXPECT_TRUE(plan.Ranges()[0].Complete());
  EXPECT_EQ(plan.Done(), 250);
  for (std::size_t i = 1; i < 4; ++i) plan.Advance(i, 250);
  EXPECT_TRUE(plan.AllComplete());

  // Eight ranges of 125 would fall below the 400-byte minimum, so the count drops to 2. Ten bytes
  // with a minimum of 100 stay in a single range.
  plan.Split(1000, 8, 400);
  EXPECT_EQ(plan.Ranges().size(), 2u) << "no range smaller than the minimum";
  plan.Split(10, 4, 100);
  EXPECT_EQ(plan.Ranges().size(), 1u);

  // Restart discards progress and leaves one range that ends at the new total.
  plan.Advance(0, 7);
  plan.Restart(10);
  EXPECT_EQ(plan.Done(), 0);
  EXPECT_EQ(plan.Ranges()[0].end, 10);

  // Bytes counted while the length is unknown become complete once SetTotal names that same
  // length.
  RangePlan unknown;
  unknown.Advance(0, 5);
  unknown.SetTotal(5);
  EXPECT_TRUE(unknown.AllComplete());
}

// Each case is written in UTF-8, converted to GBK for MakeSafeFileName, and converted back to
// compare. Separators become "_". Names made only of dots become empty. Leading dots, control
// characters, trailing dots and spaces, and invisible direction and width marks are removed.
TEST(SafeFileName, MakesSiteNamesFitForTheDisk) {
  struct {
    std::string utf8In;
    std::string utf8Out;
  } cases[] = {
      {"\xE7\xAC\xAC"
       "1\xE8\xAF\xBE",
       "\xE7\xAC\xAC"
       "1\xE8\xAF\xBE"},
      {"a/b\\c", "a_b_c"},
      {"..", ""},
      {".", ""},
      {".hidden", "hidden"},
      {"tab\there\x01", "tabhere"},
      {"trailing. ", "trailing"},
      {"evil\xE2\x80\xAE"
       "4pm.exe",
       "evil4pm.exe"},  // right-to-left override
      {"a\xE2\x81\xA6"
       "b\xE2\x81\xA9"
       "c.mp4",
       "abc.mp4"},                                                 // isolates
      {"zero\xE2\x80\x8Bwidth\xEF\xBB\xBF.mp3", "zerowidth.mp3"},  // zero width, BOM
      {"\xE2\x80\x8F.hidden", "hidden"},                           // a mark before a leading dot
      {"c1\xC2\x85"
       "control",
       "c1control"},  // a C1 control
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GbkToUtf8(MakeSafeFileName(Utf8ToGbk(c.utf8In))), c.utf8Out) << c.utf8In;

  // 300 three-byte characters and an extension: cut on a character, extension kept, room for "(99);".
  std::string longName;
  // 300 characters of three bytes each make a 900-byte stem. The result must leave 5 bytes for
  // "(99);" within 255, be cut on a character boundary, and keep its extension.
  for (int i = 0; i < 300; ++i) longName += "\xE4\xB8\xAD";
  std::string safe = GbkToUtf8(MakeSafeFileName(Utf8ToGbk(longName + ".mp4")));
  EXPECT_LE(safe.size() + 5, 255u);
  EXPECT_TRUE(safe.ends_with("\xE4\xB8\xAD.mp4"));
}

TEST(SafeFileName, NumberedNamesAndNamesFromAddresses) {
  // The number goes before the first dot of the last path component only, so the dot in the folder
  // "/d.x" is ignored.
  EXPECT_EQ(NumberedName("/d/a.b.mp4", 1), "/d/a(1).b.mp4");
  EXPECT_EQ(NumberedName("/d.x/file", 2), "/d.x/file(2)");
  EXPECT_EQ(NumberedName("name.mp3", 99), "name(99).mp3");

  // A name at the limit gives way before its number; extension and number stay.
  std::string stem;
  for (int i = 0; i < 83; ++i) stem += "\xE4\xB8\xAD";  // 249 bytes on disk
  // The stem is shortened to make room, and the name plus one byte for ";" must stay within 255.
  // The folder prefix, the number and ".mp4" are kept intact.
  for (int n : {1, 42, 99}) {
    std::string numbered = GbkToUtf8(NumberedName(Utf8ToGbk("/d/" + stem + ".mp4"), n));
    std::string name = numbered.substr(3);
    EXPECT_LE(name.size() + 1, 255u) << n;
    EXPECT_TRUE(name.ends_with("\xE4\xB8\xAD(" + std::to_string(n) + ").mp4")) << name;
    EXPECT_EQ(numbered.substr(0, 3), "/d/");
  }
  // The name is the last path segment with the query dropped and percent-escapes decoded. Encoded
  // slashes become "_" and leading dots are removed, so "..%2F..%2Fetc" gives "_.._etc". A segment
  // that ends up empty or only dots falls back to "download".
  EXPECT_EQ(FileNameFromAddress("https://m.example/a/v.f1020.mp3?sign=1"), "v.f1020.mp3");
  EXPECT_EQ(FileNameFromAddress("https://m.example/a/%E4%B8%AD.mp4"), "\xD6\xD0.mp4");
  EXPECT_EQ(FileNameFromAddress("https://m.example/a/..%2F..%2Fetc"), "_.._etc")
      << "never a path out of the folder";
  EXPECT_EQ(FileNameFromAddress("https://m.example/"), "download");
  EXPECT_EQ(FileNameFromAddress("https://m.example/%2e%2e"), "download");
}

// Two values are stored and read back by position 1 and 2, and 5LL << 30 checks a value wider than
// 32 bits. A missing position, empty or malformed data, and a stored -1 all read as -1.
TEST(TaskData, CarriesTheTotalLength) {
  ByteSet data = EncodeTaskData(5LL << 30, 1234);
  EXPECT_EQ(GetTaskDataItem(data, 1), 5LL << 30);
  EXPECT_EQ(GetTaskDataItem(data, 2), 1234);
  EXPECT_EQ(GetTaskDataItem(data, 3), -1);
  EXPECT_EQ(GetTaskDataItem({}, 1), -1);
  EXPECT_EQ(GetTaskDataItem(ByteSet{1, 2, 3}, 1), -1);
  EXPECT_EQ(GetTaskDataItem(EncodeTaskData(-1, 0), 1), -1);
}

}  // namespace
}  // namespace lumiq
