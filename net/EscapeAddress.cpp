/*
 * Percent-encodes each byte at or below space or at or above 0x7F, leaving everything else, '%'
 * included, as it was; for example "a b" becomes "a%20b".
 */
#include "net/EscapeAddress.h"

#include <algorithm>

#include "text/CharsetConvert.h"

namespace lumiq {

Text EscapeAddress(std::string_view gbkAddress) {
  auto needsEscape = [](char c) {
    auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte >= 0x7F;
  };
  if (std::none_of(gbkAddress.begin(), gbkAddress.end(), needsEscape)) return Text(gbkAddress);
  const bool ascii = std::all_of(gbkAddress.begin(), gbkAddress.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  // Only text with a byte of 0x80 or more is read as GBK, so its escapes are of UTF-8 bytes.
  const std::string bytes = ascii ? std::string(gbkAddress) : GbkToUtf8(gbkAddress);
  static constexpr char kHex[] = "0123456789ABCDEF";
  Text escaped;
  escaped.reserve(bytes.size() + 16);
  for (char c : bytes) {
    if (!needsEscape(c)) {
      escaped += c;
      continue;
    }
    auto byte = static_cast<unsigned char>(c);
    escaped += '%';
    escaped += kHex[byte >> 4];
    escaped += kHex[byte & 0x0F];
  }
  return escaped;
}

}  // namespace lumiq
