/*
 * Decodes and encodes single UTF-8 characters by hand, turning malformed input into U+FFFD in both
 * directions.
 */
#include "text/Utf8.h"

namespace lumiq {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

std::size_t DecodeUtf8Char(std::string_view bytes, std::size_t at, char32_t& c) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  // at must be below the size; the lead byte is read without a check.
  unsigned char lead = data[at];
  if (lead < 0x80) {
    c = lead;
    return 1;
  }
  // Bytes 80 to BF cannot start a character and get length 0, which makes them invalid.
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  char32_t code = length == 4 ? (lead & 0x07u) : length == 3 ? (lead & 0x0Fu) : (lead & 0x1Fu);
  bool valid = length != 0 && lead <= 0xF4 && at + length <= size;
  for (std::size_t k = 1; valid && k < length; ++k) {
    if (!IsContinuation(data[at + k]))
      valid = false;
    else
      code = (code << 6) | (data[at + k] & 0x3Fu);
  }
  // The smallest code point each length may carry, indexed by length: C0 80 decodes to 0, below
  // 0x80, and is rejected as overlong.
  static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (valid && (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
    valid = false;
  if (valid) {
    c = code;
    return length;
  }
  // One replacement for the bad byte and the continuation bytes that follow it.
  c = kReplacement;
  // A truncated "E4 B8" at the end fails the length check and is consumed as two bytes giving one
  // U+FFFD.
  std::size_t end = at + 1;
  while (end < size && IsContinuation(data[end])) ++end;
  return end - at;
}

void AppendUtf8(char32_t c, std::string& out) {
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = kReplacement;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+4E2D becomes E4 B8 AD: 0x4E2D >> 12 is 4, bits 6 to 11 are 0x38, the low six bits 0x2D.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace lumiq
