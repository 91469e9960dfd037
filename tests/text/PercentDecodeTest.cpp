/*
 * Pins PercentDecode byte by byte: hex escapes in either case, a '+' left as is, and NUL escapes
 * dropped. Malformed or cut escapes give a byte or nothing instead of failing, and raw bytes pass
 * through. With the flag set, the decoded UTF-8 is converted to GBK.
 */
#include <gtest/gtest.h>

#include "text/PercentDecode.h"

namespace lumiq {
namespace {

TEST(PercentDecode, DecodesEscapesByteByByte) {
  struct {
    const char* input;
    bool fromUtf8;
    std::string decoded;
  } cases[] = {
      {"%41%62c", false, "Abc"},
      {"%4a", false, "J"},
      {"a+b", false, "a+b"},
      {"%E4%B8%AD", true, "\xD6\xD0"},
      {"%E4%B8%AD", false, "\xE4\xB8\xAD"},
      {"x%00y", false, "xy"},
      {"a%", false, "a"},
      {"%4", false, "\x40"},
      {"%zz", false, "\xDE"},
      {"%%41", false, std::string("\xE4") + "1"},
      {"\xD6\xD0%41", false,
       "\xD6\xD0"
       "A"},
      {"%F0%9F%98%80", true, "\x94\x39\xFC\x36"},
  };
  for (const auto& c : cases) EXPECT_EQ(PercentDecode(c.input, c.fromUtf8), c.decoded) << c.input;
}

}  // namespace
}  // namespace lumiq
