/*
 * Converts between byte strings of named character sets and UTF-32 text. Resolve sorts a name into
 * UTF-8, the GBK family or anything else. UTF-8 and GBK go through the per-character decoders and
 * appenders. Every other set goes through a per-thread cached iconv descriptor whose other side is
 * kIconvUtf32. TranscodeCharset goes straight from bytes to bytes when both sets are built in, and
 * otherwise decodes fully and then encodes.
 */
#include "text/CharsetCodec.h"

#include <cstring>
#include <memory>

#include "text/GbkCodec.h"
#include "text/Iconv.h"
#include "text/Utf8.h"

namespace lumiq {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

enum class Family { Utf8, Gbk, Other };

struct Charset {
  Family family = Family::Other;
  std::string iconvName;
};

Charset Resolve(std::string_view name) {
  std::string upper(name);
  // Only ASCII letters are upper-cased, so "utf8" and "Utf8" both become "UTF8" before the
  // comparisons.
  for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  if (upper == "GBK" || upper == "CP936" || upper == "GB2312" || upper == "X-GBK" || upper == "936")
    return {Family::Gbk, "GBK"};
  if (upper == "UTF-8" || upper == "UTF8") return {Family::Utf8, "UTF-8"};
  // "UNICODE" stays in the iconv path, named as little-endian UTF-16.
  if (upper == "UNICODE") return {Family::Other, "UTF-16LE"};
  // Any other name goes to iconv upper-cased; an unknown one surfaces later as an invalid
  // descriptor.
  return {Family::Other, upper};
}

// Decodes with iconv, writing U+FFFD for each byte it cannot read.
void IconvDecode(std::string_view bytes, Iconv& decoder, std::u32string& text) {
  std::size_t start = text.size();
  // The buffer is sized before conversion, and the resize after the loop trims it to what was
  // actually written.
  text.resize(start + bytes.size() + 1);  // never more characters than bytes
  const char* in = bytes.data();
  std::size_t inLeft = bytes.size();
  char* out = reinterpret_cast<char*>(text.data() + start);
  std::size_t outLeft = (bytes.size() + 1) * sizeof(char32_t);
  auto emit = [&](char32_t c) {
    std::memcpy(out, &c, sizeof c);
    out += sizeof c;
    outLeft -= sizeof c;
  };
  // After an unreadable byte the state is reset, one U+FFFD is written, and exactly that byte is
  // skipped. For example, one bad byte between two readable ones yields three characters.
  while (inLeft > 0) {
    Iconv::Stop stop = decoder.Convert(in, inLeft, out, outLeft);
    if (stop == Iconv::Stop::Done) break;
    decoder.Reset();
    emit(kReplacement);
    // A truncated sequence at the end becomes a single U+FFFD, and the rest of the input is
    // dropped.
    if (stop == Iconv::Stop::IncompleteInput) break;
    ++in;
    --inLeft;
  }
  // The length is measured from where iconv left `out`, counted in char32_t units.
  text.resize(static_cast<std::size_t>(reinterpret_cast<char32_t*>(out) - text.data()));
}

// Decodes a whole text of an ASCII-compatible family, character by character.
template <typename DecodeChar>
void DecodeEach(std::string_view bytes, std::u32string& text, DecodeChar decodeChar) {
  text.reserve(bytes.size());
  // The loop advances only by what decodeChar returns, so each call must consume at least one
  // byte.
  for (std::size_t i = 0; i < bytes.size();) {
    char32_t c;
    i += decodeChar(bytes, i, c);
    text.push_back(c);
  }
}

template <typename AppendChar>
void EncodeEach(std::u32string_view text, std::string& bytes, AppendChar appendChar) {
  // The reservation is only a size guess for mostly two-byte output; the string still grows as
  // needed.
  bytes.reserve(text.size() * 2);
  for (char32_t c : text) appendChar(c, bytes);
}

// Runs the encoder over the input, growing the output as it fills.
Iconv::Stop RunEncoder(Iconv& encoder, const char*& in, std::size_t& inLeft, std::string& bytes) {
  // Each pass makes room for inLeft + 16 more bytes and then trims back to the bytes written. Only
  // OutputFull repeats the pass. For example, with 10 bytes written and 8 input bytes left, the
  // buffer grows to 34.
  for (;;) {
    std::size_t written = bytes.size();
    bytes.resize(written + inLeft + 16);
    char* out = bytes.data() + written;
    std::size_t outLeft = bytes.size() - written;
    // With no input left, the pass flushes the shift sequence instead of converting.
    Iconv::Stop stop = inLeft > 0 ? encoder.Convert(in, inLeft, out, outLeft) : encoder.Flush(out, outLeft);
    bytes.resize(static_cast<std::size_t>(out - bytes.data()));
    if (stop != Iconv::Stop::OutputFull) return stop;
  }
}

// Encodes with iconv; a character the set cannot hold is written as U+FFFD,
// or as "?" where the set has no U+FFFD either.
void IconvEncode(std::u32string_view text, Iconv& encoder, std::string& bytes) {
  // iconv reads the UTF-32 code units as raw bytes, four per character.
  const char* in = reinterpret_cast<const char*>(text.data());
  std::size_t inLeft = text.size() * sizeof(char32_t);
  while (inLeft > 0) {
    if (RunEncoder(encoder, in, inLeft, bytes) == Iconv::Stop::Done) break;
    // Whatever stopped the run, `in` points at the character the set could not hold; it is
    // replaced and then skipped by one code unit.
    encoder.Reset();
    if (!encoder.EncodeOne(kReplacement, bytes)) bytes += '?';
    in += sizeof(char32_t);
    inLeft -= sizeof(char32_t);
  }
  RunEncoder(encoder, in, inLeft, bytes);  // a stateful encoding's shift back to its initial state
}

}  // namespace

// UTF-8 and GBK never give nullopt; another set gives nullopt only when iconv cannot open it.
std::optional<std::u32string> DecodeCharset(std::string_view bytes, std::string_view charset) {
  Charset resolved = Resolve(charset);
  std::u32string text;
  switch (resolved.family) {
    case Family::Utf8:
      DecodeEach(bytes, text, DecodeUtf8Char);
      return text;
    case Family::Gbk:
      DecodeEach(bytes, text, DecodeGbkChar);
      return text;
    case Family::Other:
      break;
  }
  std::shared_ptr<Iconv> decoder = Iconv::Cached(kIconvUtf32, resolved.iconvName.c_str());
  if (!decoder->Valid()) return std::nullopt;
  IconvDecode(bytes, *decoder, text);
  return text;
}

std::optional<std::string> EncodeCharset(std::u32string_view text, std::string_view charset) {
  Charset resolved = Resolve(charset);
  std::string bytes;
  switch (resolved.family) {
    case Family::Utf8:
      EncodeEach(text, bytes, AppendUtf8);
      return bytes;
    case Family::Gbk:
      EncodeEach(text, bytes, AppendGbk);
      return bytes;
    case Family::Other:
      break;
  }
  std::shared_ptr<Iconv> encoder = Iconv::Cached(resolved.iconvName.c_str(), kIconvUtf32);
  if (!encoder->Valid()) return std::nullopt;
  IconvEncode(text, *encoder, bytes);
  return bytes;
}

std::optional<std::string> TranscodeCharset(std::string_view bytes, std::string_view fromCharset,
                                            std::string_view toCharset) {
  Family from = Resolve(fromCharset).family;
  Family to = Resolve(toCharset).family;
  // When both sets are built in, no u32string is built; "UNICODE" and other names still take the
  // decode-then-encode path.
  if (from != Family::Other && to != Family::Other) {
    return TranscodeAsciiCompatible(bytes, from == Family::Utf8 ? DecodeUtf8Char : DecodeGbkChar,
                                    to == Family::Utf8 ? AppendUtf8 : AppendGbk);
  }
  std::optional<std::u32string> text = DecodeCharset(bytes, fromCharset);
  // If the source set is unknown, nothing is encoded at all.
  if (!text) return std::nullopt;
  return EncodeCharset(*text, toCharset);
}

}  // namespace lumiq
