/*
 * Encodes bytes as Base64, three input bytes at a time into four characters, padding a short final
 * group with "=".
 */
#include "text/Base64.h"

namespace lumiq {

Text Base64Encode(const ByteSet& bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  Text out;
  // A partial final group still takes four characters: 4 bytes reserve (4 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    unsigned b0 = bytes[i];
    unsigned b1 = i + 1 < bytes.size() ? bytes[i + 1] : 0;
    unsigned b2 = i + 2 < bytes.size() ? bytes[i + 2] : 0;
    out += kAlphabet[b0 >> 2];
    out += kAlphabet[((b0 & 3) << 4) + (b1 >> 4)];
    out += i + 1 < bytes.size() ? kAlphabet[((b1 & 15) << 2) + (b2 >> 6)] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[b2 & 63] : '=';
  }
  return out;
}

}  // namespace lumiq
