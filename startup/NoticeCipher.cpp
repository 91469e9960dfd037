/*
 * Encodes a notice as the hexadecimal of its bytes, each XORed with the mask's low 8 bits,
 * followed by a 9-character check taken from the key's MD5 digest. Deciphering verifies that check
 * before undoing both steps.
 */
#include "startup/NoticeCipher.h"

#include "startup/HexDigest.h"

namespace lumiq {
namespace {

// Characters 3 to 11 of the key's MD5 digest, upper case.
Text CheckOf(std::string_view key) { return Md5Hex(ToBytes(key), true).substr(2, 9); }

}  // namespace

Text NoticeDecipher(std::string_view data, std::string_view key, int mask) {
  // Data shorter than the check, or data ending in a different check, gives empty text.
  if (data.size() < 9 || data.substr(data.size() - 9) != CheckOf(key)) return {};
  ByteSet bytes = HexToBytes(data.substr(0, data.size() - 9));
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>((byte ^ mask) & 0xFF);
  return ToText(bytes);
}

Text NoticeEncipher(std::string_view gbkText, std::string_view key, int mask) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  Text data;
  for (unsigned char c : gbkText) {
    auto byte = static_cast<unsigned char>((c ^ mask) & 0xFF);
    data += kHex[byte >> 4];
    data += kHex[byte & 0x0F];
  }
  return data + CheckOf(key);
}

}  // namespace lumiq
