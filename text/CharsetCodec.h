#pragma once
// Decoding bytes of a named character set into Unicode and encoding back.
// The GBK family (GBK, CP936, GB2312) is extended by GB18030: characters GBK
// cannot hold are written, and read back, as their GB18030 sequences, while
// every GBK character keeps its CP936 bytes. Invalid input never fails a whole
// conversion: each bad sequence becomes one U+FFFD.
#include <optional>
#include <string>
#include <string_view>

namespace lumiq {

// nullopt when the character set is unknown.
std::optional<std::u32string> DecodeCharset(std::string_view bytes, std::string_view charset);

// nullopt when the character set is unknown. A character the set cannot hold
// becomes U+FFFD in that set, or "?" where the set has no U+FFFD either.
std::optional<std::string> EncodeCharset(std::u32string_view text, std::string_view charset);

// Bytes of one ASCII-compatible set as bytes of another: ASCII runs copied
// whole, every other character decoded by `decodeChar` (which returns the
// bytes it took) and written by `appendChar`. No set is looked up by name, so
// it suits calls for every value a document reads.
template <typename DecodeChar, typename AppendChar>
std::string TranscodeAsciiCompatible(std::string_view bytes, DecodeChar decodeChar, AppendChar appendChar) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  for (std::size_t i = 0; i < bytes.size();) {
    std::size_t asciiEnd = i;
    while (asciiEnd < bytes.size() && static_cast<unsigned char>(bytes[asciiEnd]) < 0x80) ++asciiEnd;
    out.append(bytes.substr(i, asciiEnd - i));
    if (asciiEnd == bytes.size()) break;
    char32_t c;
    i = asciiEnd + decodeChar(bytes, asciiEnd, c);
    appendChar(c, out);
  }
  return out;
}

// Bytes of one set as bytes of another; nullopt when a set is unknown.
std::optional<std::string> TranscodeCharset(std::string_view bytes, std::string_view fromCharset,
                                            std::string_view toCharset);

}  // namespace lumiq
