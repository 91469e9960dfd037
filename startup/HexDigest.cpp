/*
 * Computes digests through OpenSSL's EVP interface and writes them as upper-case hexadecimal, and
 * reads hexadecimal text back into numbers and bytes. HashHex does the digest work; Md5Hex only
 * changes the case and length of its result, and HexToBytes passes each two-character piece
 * through HexToNumber.
 */
#include "startup/HexDigest.h"

#include <openssl/evp.h>

#include <memory>

#include "text/TextSearch.h"

namespace lumiq {
namespace {

const EVP_MD* DigestOf(int algorithmId) {
  switch (algorithmId) {
    case kAlgorithmMd5:
      return EVP_md5();
    case kAlgorithmSha1:
      return EVP_sha1();
    case kAlgorithmSha256:
      return EVP_sha256();
    default:
      return nullptr;
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

Text HashHex(const ByteSet& data, int algorithmId, int digestLength) {
  const EVP_MD* type = DigestOf(algorithmId);
  // The length must match exactly: MD5 with 16, SHA-1 with 20, SHA-256 with 32. A wrong length
  // gives empty text rather than a cut digest.
  if (!type || digestLength != EVP_MD_get_size(type)) return {};
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!context || EVP_DigestInit_ex(context.get(), type, nullptr) != 1 ||
      EVP_DigestUpdate(context.get(), data.data(), data.size()) != 1 ||
      EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
    return {};
  static constexpr char kHex[] = "0123456789ABCDEF";
  Text text;
  // High nibble first, so the byte 0x3C becomes "3C".
  for (unsigned int i = 0; i < length; ++i) {
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 0x0F];
  }
  return text;
}

Text Md5Hex(const ByteSet& data, bool upperCase, bool middle16) {
  Text digest = HashHex(data, kAlgorithmMd5, 16);
  if (!upperCase) digest = ToLowerAscii(digest);
  // A failed digest is empty, and empty text is returned without being cut.
  return middle16 && digest.size() == 32 ? digest.substr(8, 16) : digest;
}

std::int64_t HexToNumber(std::string_view text) {
  std::uint64_t number = 0;
  int taken = 0;
  // Example: "1g2" skips the g and gives 0x12. In a longer text only the last 16 digits count, and
  // a top digit of 8 or more makes the result negative.
  for (std::size_t i = text.size(); i-- > 0 && taken < 16;) {
    int digit = HexDigit(text[i]);
    if (digit < 0) continue;
    number |= static_cast<std::uint64_t>(digit) << (4 * taken);
    ++taken;
  }
  return static_cast<std::int64_t>(number);
}

ByteSet HexToBytes(std::string_view text) {
  ByteSet bytes;
  bytes.reserve(text.size() / 2 + 1);
  // An odd length leaves one character for the last pair, so "ABC" gives 0xAB, 0x0C.
  for (std::size_t i = 0; i < text.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>(HexToNumber(text.substr(i, 2)) & 0xFF));
  return bytes;
}

}  // namespace lumiq
