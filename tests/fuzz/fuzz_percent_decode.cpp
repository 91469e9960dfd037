#include "tests/fuzz/FuzzInput.h"
#include "text/PercentDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Texts end at their first NUL, as the texts of the program do.
  std::string text(reinterpret_cast<const char*>(data), size);
  text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
  lumiq::Text raw = lumiq::PercentDecode(text, false);
  FUZZ_CHECK(raw.size() <= text.size());
  FUZZ_CHECK(raw.find('\0') == lumiq::Text::npos);
  lumiq::Text gbk = lumiq::PercentDecode(text, true);
  // Every byte becomes at most one character, and a character takes at most four bytes.
  FUZZ_CHECK(gbk.size() <= 4 * raw.size());
  return 0;
}
