/*
 * Converts between the program's GBK texts and UTF-8 or other sets. CharsetConvert defaults the
 * set names, drops a UTF-8 byte-order mark, transcodes and then skips leading output bytes. The
 * fixed-direction helpers cut the input at its first NUL and copy ASCII runs whole through
 * TranscodeAsciiCompatible. IsCleanUtf8 checks the input without building any output.
 */
#include "text/CharsetConvert.h"

#include <cstdint>
#include <cstring>

#include "text/CharsetCodec.h"
#include "text/GbkCodec.h"
#include "text/TextSearch.h"
#include "text/Utf8.h"

namespace lumiq {
namespace {

std::string Convert(std::string_view bytes, std::string_view from, std::string_view to) {
  // An unknown set yields an empty string, which CharsetConvert returns as an empty ByteSet.
  return TranscodeCharset(bytes, from, to).value_or(std::string());
}

// Texts end at their first NUL.
std::string_view UpToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

}  // namespace

ByteSet CharsetConvert(const ByteSet& data, Text* fromCharset, Text* toCharset,
                       std::optional<long> skipBytes) {
  Text from = fromCharset ? *fromCharset : Text();
  Text to = toCharset ? *toCharset : Text();
  if (from.empty()) from = "UTF-8";
  if (to.empty()) to = "GBK";
  // The defaults are written back even when the caller passed empty names.
  if (fromCharset) *fromCharset = from;
  if (toCharset) *toCharset = to;
  // Empty data still reports the defaulted names before returning empty.
  if (data.empty()) return {};

  std::string_view input(reinterpret_cast<const char*>(data.data()), data.size());
  // A leading byte-order mark is dropped when reading UTF-8, as a text stream does.
  Text fromLower = ToLowerAscii(from);
  if ((fromLower == "utf-8" || fromLower == "utf8") && input.starts_with("\xEF\xBB\xBF"))
    input.remove_prefix(3);
  std::string converted = Convert(input, from, to);
  // A negative or zero skip keeps everything; skipping 5 bytes of a 5-byte result gives an empty
  // set.
  std::size_t skip = skipBytes && *skipBytes > 0 ? static_cast<std::size_t>(*skipBytes) : 0;
  if (skip >= converted.size()) return {};
  return ByteSet(converted.begin() + static_cast<std::ptrdiff_t>(skip), converted.end());
}

Text Utf8ToGbk(std::string_view utf8) {
  return TranscodeAsciiCompatible(UpToNul(utf8), DecodeUtf8Char, AppendGbk);
}

std::string GbkToUtf8(std::string_view gbk) {
  return TranscodeAsciiCompatible(UpToNul(gbk), DecodeGbkChar, AppendUtf8);
}

std::string CleanUtf8(std::string_view utf8) {
  return TranscodeAsciiCompatible(UpToNul(utf8), DecodeUtf8Char, AppendUtf8);
}

bool IsCleanUtf8(std::string_view utf8) {
  constexpr std::uint64_t kLows = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  std::size_t i = 0;
  while (i < utf8.size()) {
    // Eight ASCII bytes without a NUL at a time: the bulk of an answer.
    if (i + 8 <= utf8.size()) {
      std::uint64_t word;
      std::memcpy(&word, utf8.data() + i, sizeof word);
      // The test flags any byte with its high bit set or equal to zero. For a zero byte, 0x00 -
      // 0x01 borrows to 0xFF, and & ~0x00 keeps its 0x80 bit. Any flagged word falls back to the
      // byte-by-byte path.
      if (((word | ((word - kLows) & ~word)) & kHighs) == 0) {
        i += 8;
        continue;
      }
    }
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte == 0) return false;
    if (byte < 0x80) {
      ++i;
      continue;
    }
    char32_t c;
    const std::size_t length = DecodeUtf8Char(utf8, i, c);
    // U+FFFD counts as clean only when the input spelled it out as EF BF BD; any other sequence
    // that decodes to it is malformed.
    if (c == 0xFFFD && utf8.substr(i, length) != "\xEF\xBF\xBD") return false;
    i += length;
  }
  return true;
}

}  // namespace lumiq
