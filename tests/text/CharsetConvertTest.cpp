// Conversions between character sets, and the GBK text model's round trips.
#include <gtest/gtest.h>

#include "text/CharsetCodec.h"
#include "text/CharsetConvert.h"

namespace lumiq {
namespace {

// Shorthand that turns a literal into a ByteSet.
ByteSet Bytes(std::string_view s) { return ToBytes(s); }

// U+FFFD as GB18030 writes it: GBK has no replacement character of its own.
constexpr const char* kGbkReplacement = "\x84\x31\xA4\x37";

// With null pointers the conversion runs from UTF-8 to GBK. Given pointers to empty names, the
// defaults are written back into them.
TEST(CharsetConvert, DefaultsAreUtf8ToGbkAndWrittenBack) {
  Text from;
  Text to;
  EXPECT_EQ(CharsetConvert(Bytes("\xE4\xB8\xAD"), &from, &to), Bytes("\xD6\xD0"));
  EXPECT_EQ(from, "UTF-8");
  EXPECT_EQ(to, "GBK");

  EXPECT_EQ(CharsetConvert(Bytes("plain ascii 123")), Bytes("plain ascii 123"));
  EXPECT_TRUE(CharsetConvert({}).empty());

  Text unknown = "no-such-charset";
  Text emptyTo;
  // An unknown source name gives an empty result rather than the input unchanged.
  EXPECT_TRUE(CharsetConvert(Bytes("abc"), &unknown, &emptyTo).empty());
  EXPECT_EQ(emptyTo, "GBK") << "defaults are written back even when the conversion fails";
}

// The fourth argument drops that many leading bytes first. Skipping the whole input or more gives
// empty, and a negative count skips nothing.
TEST(CharsetConvert, SkipBytesActsOnItsGivenMark) {
  EXPECT_EQ(CharsetConvert(Bytes("abcdef"), nullptr, nullptr, 3), Bytes("def"));
  EXPECT_EQ(CharsetConvert(Bytes("abc"), nullptr, nullptr, 0), Bytes("abc"));
  EXPECT_TRUE(CharsetConvert(Bytes("abc"), nullptr, nullptr, 3).empty());
  EXPECT_TRUE(CharsetConvert(Bytes("abc"), nullptr, nullptr, 99).empty());
  EXPECT_EQ(CharsetConvert(Bytes("abc"), nullptr, nullptr, -5), Bytes("abc"));
}

TEST(CharsetConvert, NamedCharsetsBothWays) {
  Text gbk = "GBK";
  Text utf8 = "UTF-8";
  EXPECT_EQ(CharsetConvert(Bytes("\xD6\xD0\xCE\xC4"), &gbk, &utf8), Bytes("\xE4\xB8\xAD\xE6\x96\x87"));
  Text unicode = "unicode";
  Text gb2312 = "gb2312";
  // Names other than the defaults work, lower case included, and the caller's strings are left as
  // given.
  EXPECT_EQ(CharsetConvert(Bytes("\x2D\x4E"), &unicode, &gb2312), Bytes("\xD6\xD0"));
  EXPECT_EQ(unicode, "unicode") << "given names are kept as given";
}

// Each case pairs a UTF-8 input with the exact GBK bytes expected. Invalid input turns into the
// four-byte replacement, and conversion goes on after it.
TEST(CharsetConvert, NothingIsLostOnTheWayToGbk) {
  struct {
    const char* name;
    std::string utf8;
    std::string gbk;
  } cases[] = {
      {"emoji as its GB18030 sequence", "a\xF0\x9F\x98\x80z", "a\x94\x39\xFC\x36z"},
      {"euro keeps its CP936 byte", "\xE2\x82\xAC", "\x80"},
      {"leading byte-order mark dropped", "\xEF\xBB\xBF\xE4\xB8\xAD", "\xD6\xD0"},
      {"a bad byte stands as one replacement", "a\xFFz", std::string("a") + kGbkReplacement + "z"},
      {"a cut sequence stands as one replacement", "a\xE4\xB8z", std::string("a") + kGbkReplacement + "z"},
      {"a cut sequence at the end", "a\xE4\xB8", std::string("a") + kGbkReplacement},
      {"an encoded surrogate is invalid", "\xED\xA0\x80x", std::string(kGbkReplacement) + "x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CharsetConvert(Bytes(c.utf8)), Bytes(c.gbk)) << c.name;
  }
}

// Walks every two-byte code with lead 0x81–0xFE and trail 0x40–0xFE except 0x7F: 126 × 190 = 23940
// codes. After skipping the unassigned ones, more than 21000 must round-trip, which shows the loop
// covered the table.
TEST(GbkUtf8Boundary, EveryGbkCharacterRoundTrips) {
  int checked = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      std::string gbk{static_cast<char>(lead), static_cast<char>(trail)};
      std::string utf8 = GbkToUtf8(gbk);
      if (utf8 == "\xEF\xBF\xBD") continue;  // unassigned in GBK and GB18030 alike
      if (gbk == "\xA2\xE3") continue;       // a second euro sign; the euro writes as 0x80
      // ASSERT stops at the first mismatch, so a broken table reports one code instead of
      // thousands.
      ASSERT_EQ(Utf8ToGbk(utf8), gbk) << std::hex << lead << ' ' << trail;
      ++checked;
    }
  }
  EXPECT_GT(checked, 21000) << "the loop must have seen the whole GBK table";
}

// The whole Basic Multilingual Plane and every 61st character beyond it.
std::u32string ScalarsToCheck() {
  std::u32string scalars;
  // Below 0x10000 the step is 1, then 61: 0x10000, 0x1003D, 0x1007A and on. The loop ends once c
  // passes 0x10FFFF, which char32_t holds without overflow.
  for (char32_t c = 1; c <= 0x10FFFF; c += c < 0x10000 ? 1 : 61) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;    // surrogates are no characters
    if (c >= 0xE0000 && c <= 0xE007F) continue;  // language tags: iconv drops them
    scalars.push_back(c);
  }
  return scalars;
}

// Encodes every chosen scalar in one call and decodes them back.
TEST(GbkUtf8Boundary, EveryUnicodeScalarRoundTripsThroughGbkText) {
  const std::u32string all = ScalarsToCheck();
  std::optional<std::string> gbk = EncodeCharset(all, "GBK");
  ASSERT_TRUE(gbk.has_value());
  std::optional<std::u32string> back = DecodeCharset(*gbk, "GBK");
  ASSERT_TRUE(back.has_value());
  // The sizes are compared first, so the per-index loop cannot read past either end.
  ASSERT_EQ(back->size(), all.size());
  for (std::size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ((*back)[i], all[i]) << "U+" << std::hex << static_cast<unsigned>(all[i]) << " came back as U+"
                                  << static_cast<unsigned>((*back)[i]);
  }
}

// The private-use points this iconv has no code for take spare four-byte codes;
// the characters that took their old two-byte codes keep those.
TEST(GbkUtf8Boundary, PrivateUsePointsWithoutACodeRoundTrip) {
  // Order matters: the first 24 points take spare four-byte codes in sequence, so offset 23 × 4
  // holds the 24th. U+FE10 is the 25th point and starts at 24 × 4 with a two-byte code.
  const std::u32string points = {0xE78D, 0xE78E, 0xE78F, 0xE790, 0xE791, 0xE792, 0xE793, 0xE794, 0xE795,
                                 0xE796, 0xE816, 0xE817, 0xE818, 0xE81E, 0xE826, 0xE82B, 0xE82C, 0xE831,
                                 0xE832, 0xE83B, 0xE843, 0xE854, 0xE855, 0xE864, 0xFE10, 0xFE11, 0xFE12,
                                 0xFE13, 0xFE14, 0xFE15, 0xFE16, 0xFE17, 0xFE18, 0xFE19, 0x20087};
  std::optional<std::string> gbk = EncodeCharset(points, "GBK");
  ASSERT_TRUE(gbk.has_value());
  EXPECT_EQ(gbk->substr(0, 8), "\x84\x31\xA5\x30\x84\x31\xA5\x31");
  EXPECT_EQ(gbk->substr(23 * 4, 4), "\x84\x31\xA7\x33") << "the 24th spare code";
  EXPECT_EQ(gbk->substr(24 * 4, 2), "\xA6\xD9") << "U+FE10 keeps A6D9";
  EXPECT_EQ(gbk->substr(gbk->size() - 2), "\xFE\x51") << "U+20087 keeps FE51";
  EXPECT_EQ(DecodeCharset(*gbk, "GBK"), points);
  // The same bytes also survive a trip through the UTF-8 boundary functions.
  EXPECT_EQ(Utf8ToGbk(GbkToUtf8(*gbk)), *gbk);
}

// Bytes after an embedded NUL are dropped in both directions. The explicit lengths in the string
// constructors keep the NUL in the input.
TEST(GbkUtf8Boundary, TextsEndAtTheirFirstNul) {
  EXPECT_EQ(Utf8ToGbk(std::string("\xE4\xB8\xAD\0x", 5)), "\xD6\xD0");
  EXPECT_EQ(GbkToUtf8(std::string("\xD6\xD0\0x", 4)), "\xE4\xB8\xAD");
  EXPECT_EQ(Utf8ToGbk(""), "");
  // Only the stream conversion drops a leading byte-order mark; the boundary keeps every character.
  EXPECT_EQ(GbkToUtf8(Utf8ToGbk("\xEF\xBB\xBFx")), "\xEF\xBB\xBFx");
}

}  // namespace
}  // namespace lumiq
