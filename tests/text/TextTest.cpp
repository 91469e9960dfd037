// Searches, cuts, splits and trims on GBK texts.
#include <gtest/gtest.h>

#include "text/TextPieces.h"
#include "text/TextSearch.h"
#include "text/TextSpaces.h"

namespace lumiq {
namespace {

// B0 41 is one GBK character whose trail byte is the letter "A".
constexpr const char* kTrailA = "\xB0\x41";

struct FindCase {
  const char* name;
  std::string text;
  std::string pattern;
  long start;
  bool ignoreCase;
  long expected;
};

TEST(TextSearch, FindStepsOverTwoByteCharacters) {
  const FindCase cases[] = {
      {"plain", "abcabc", "c", 1, false, 3},
      {"from start position", "abcabc", "c", 4, false, 6},
      {"start 0 is the beginning", "abc", "a", 0, false, 1},
      {"start past the end", "abc", "a", 9, false, -1},
      {"missing", "abc", "x", 1, false, -1},
      {"case-sensitive by default", "ABC", "b", 1, false, -1},
      {"ignore case", "ABC", "b", 1, true, 2},
      {"never on a trail byte", std::string(kTrailA) + "A", "A", 1, false, 3},
      {"trail byte not folded", kTrailA, "\xB0\x61", 1, true, -1},
      {"two-byte pattern", "x\xD6\xD0y", "\xD6\xD0", 1, false, 2},
      {"empty pattern at start", "abc", "", 1, false, 1},
      {"empty text", "", "", 1, false, -1},
  };
  for (const FindCase& c : cases) {
    EXPECT_EQ(Find(c.text, c.pattern, c.start, c.ignoreCase), c.expected) << c.name;
  }
  EXPECT_EQ(FindLast("a/b/c", "/"), 4);
  EXPECT_EQ(FindLast(std::string(kTrailA) + "xA" + kTrailA, "A"), 4);
  EXPECT_EQ(FindLast("abc", "/"), -1);
}

TEST(TextSearch, ReplaceTextHonoursStartCountAndCase) {
  EXPECT_EQ(ReplaceText("a.F1020.MP3", "v.f1020.mp3", "x"), "a.F1020.MP3");
  EXPECT_EQ(ReplaceText("A.V.F1020.MP3", "v.f1020.mp3", "v.f20.mp4", 1, -1, true), "A.v.f20.mp4");
  EXPECT_EQ(ReplaceText("aaaa", "a", "b", 2, 2), "abba");
  EXPECT_EQ(ReplaceText("aaaa", "", "b"), "aaaa");
  EXPECT_EQ(ReplaceText("aaaa", "a", "b", 1, 0), "aaaa");
  // The trail byte of B0 41 is not replaced.
  EXPECT_EQ(ReplaceText(std::string(kTrailA) + "A", "A", "z"), std::string(kTrailA) + "z");
  EXPECT_EQ(ToLowerAscii(std::string("HTTPS") + kTrailA), std::string("https") + kTrailA);
}

TEST(TextPieces, TextBetweenAndTextBefore) {
  // "#引号" in GBK stands for a double quote in either marker.
  const std::string quote = "#\xD2\xFD\xBA\xC5";
  EXPECT_EQ(TextBetween("<a>x</a>", "<a>", "</a>"), "x");
  EXPECT_EQ(TextBetween("k=\"v\";", "k=" + quote, quote), "v");
  EXPECT_EQ(TextBetween("abc", "x", "c"), "");
  EXPECT_EQ(TextBetween("abc", "a", "x"), "");
  EXPECT_EQ(TextBetween("abc", "a", ""), "");
  EXPECT_EQ(TextBetween("abc", "", "c"), "ab");
  EXPECT_EQ(TextBetween("[1][2]", "[", "]", 3), "2");
  EXPECT_EQ(TextBetween("a:b:c", ":", ":"), "b");
  EXPECT_EQ(TextBetween("AxB", "a", "b", 1, true), "x");

  EXPECT_EQ(TextBefore("a.b[1]", "["), "a.b");
  EXPECT_EQ(TextBefore("abc", "x"), "");
  EXPECT_EQ(TextBefore("a=b=c", "=", 3), "a=b");
}

TEST(TextPieces, HeaderNameAndValue) {
  struct {
    const char* line;
    const char* name;
    const char* value;
  } cases[] = {
      {"Content-Type: text/html", "Content-Type", "text/html"},
      {"  Host :  a:8080  ", "Host", "a:8080"},
      {"no colon here", "", ""},
      {":", "", ""},
      {"X-Empty:", "X-Empty", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HeaderName(c.line), c.name) << c.line;
    EXPECT_EQ(HeaderValue(c.line), c.value) << c.line;
  }
}

TEST(TextPieces, SplitFollowsSeparatorRules) {
  using Pieces = std::vector<Text>;
  struct {
    const char* text;
    const char* separator;
    Pieces expected;
  } cases[] = {
      {"a;b", ";", {"a", "b"}},
      {";a", ";", {"", "a"}},
      {"a;;b", ";", {"a", "", "b"}},
      {"a;", ";", {"a"}},
      {"a;;", ";", {"a", ""}},
      {"", ";", {}},
      {"a=1; b=2", "; ", {"a=1", "b=2"}},
      {"l1\r\nl2\r\n", "\r\n", {"l1", "l2"}},
      {"no separator", ";", {"no separator"}},
      // 0xBB is the trail byte of the character B0 BB and no separator there.
      {"\xB0\xBBx", "\xBB", {"\xB0\xBBx"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Split(c.text, c.separator), c.expected) << c.text;
}

TEST(TextPieces, LeftAndRightTakeBytes) {
  EXPECT_EQ(Left("https://x", 8), "https://");
  EXPECT_EQ(Left("ab", 5), "ab");
  EXPECT_EQ(Left("ab", 0), "");
  EXPECT_EQ(Left("ab", -1), "");
  EXPECT_EQ(Right("sid=deleted", 8), "=deleted");
  EXPECT_EQ(Right("ab", 9), "ab");
  EXPECT_EQ(Right("ab", -3), "");
}

TEST(TextSpaces, TrimAndRemoveHalfAndFullWidthSpaces) {
  EXPECT_EQ(Trim(" \xA1\xA1 a b\xA1\xA1 "), "a b");
  EXPECT_EQ(Trim("\tA\r\n"), "\tA\r\n");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Trim(""), "");
  // C4 A1 is a character; the lone A1 after it is no half of a full-width space.
  EXPECT_EQ(Trim("\xC4\xA1\xA1"), "\xC4\xA1\xA1");
  EXPECT_EQ(Trim("\xC4\xA1\xA1\xA1 "), "\xC4\xA1");
  EXPECT_EQ(RemoveSpaces(" x = 1 \xA1\xA1;y"), "x=1;y");
  EXPECT_EQ(RemoveSpaces("\xC4\xA1\xA1\xA1"), "\xC4\xA1");
}

}  // namespace
}  // namespace lumiq
