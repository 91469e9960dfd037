#include "text/PercentDecode.h"

#include "text/CharsetConvert.h"

namespace lumiq {
namespace {

// The value of a hexadecimal digit, -2 for any other byte and 0 past the end:
// malformed escapes decode to those fixed byte values rather than failing.
int DigitAt(std::string_view text, std::size_t i) {
  if (i >= text.size()) return 0;
  char c = text[i];
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -2;
}

}  // namespace

Text PercentDecode(std::string_view text, bool fromUtf8) {
  Text out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    int value = (DigitAt(text, i + 1) * 16 + DigitAt(text, i + 2)) % 256;
    if (value < 0) value += 256;
    if (value != 0) out += static_cast<char>(value);
    i += 2;
  }
  return fromUtf8 ? Utf8ToGbk(out) : out;
}

}  // namespace lumiq
