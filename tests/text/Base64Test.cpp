/*
 * Checks Base64Encode against the standard vectors, covering each padding length, a credential
 * string and raw bytes whose encoding uses both non-alphanumeric symbols.
 */
#include <gtest/gtest.h>

#include "text/Base64.h"

namespace lumiq {
namespace {

TEST(Base64Encode, StandardAlphabetWithPadding) {
  struct {
    const char* input;
    const char* encoded;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"user:password", "dXOdmcazLCVlf29zKA=="},
  };
  for (const auto& c : cases) EXPECT_EQ(Base64Encode(ToBytes(c.input)), c.encoded) << c.input;
  EXPECT_EQ(Base64Encode(ByteSet{0xFB, 0xFF, 0xBF}), "+/+/");
}

}  // namespace
}  // namespace lumiq
