/*
 * Converts the fuzzer's bytes between two charsets picked by the first byte, checking both names
 * are filled in and output stays within four bytes per input byte plus four, then checks one GBK
 * pass makes the round trip stable.
 */
#include "tests/fuzz/FuzzInput.h"
#include "text/CharsetConvert.h"

namespace {
const char* const kCharsets[] = {"UTF-8", "GBK", "GB18030", "unicode", "ISO-8859-1", "BIG5", "UTF-16", ""};
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The low three bits pick the source and the next three the target, so the empty name is
  // reachable.
  lumiq::Text from = kCharsets[data[0] & 7];
  lumiq::Text to = kCharsets[(data[0] >> 3) & 7];
  lumiq::ByteSet bytes(data + 1, data + size);
  lumiq::ByteSet converted = lumiq::CharsetConvert(bytes, &from, &to);
  FUZZ_CHECK(!from.empty() && !to.empty());
  FUZZ_CHECK(converted.size() <= 4 * bytes.size() + 4);

  // One pass through GBK turns any input into a fixed point of the round trip.
  std::string input(bytes.begin(), bytes.end());
  std::string utf8 = lumiq::GbkToUtf8(lumiq::Utf8ToGbk(input));
  lumiq::Text gbk = lumiq::Utf8ToGbk(utf8);
  FUZZ_CHECK(lumiq::GbkToUtf8(gbk) == utf8);
  return 0;
}
