/*
 * Converts between bytes in a named charset and UTF-32 text through iconv. Charset names are first
 * resolved: GBK and its aliases get GB18030 as a fallback converter, "UNICODE" means UTF-16LE.
 * Where the primary converter fails on one character, the fallback gets a try at that character
 * only. If that also fails, decoding writes U+FFFD and skips the bad bytes, and encoding writes
 * U+FFFD or, failing that, "?". Conversion then resumes after the character, so one bad character
 * never ends the whole conversion.
 */
#include "net/CharsetCodec.h"

#include <bit>
#include <cstring>
#include <memory>

#include "net/Iconv.h"

namespace lumiq {
namespace {

// UTF-32 in native byte order, so the char32_t buffers can be handed to iconv and read back as
// they are.
constexpr const char* kUtf32 = std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE";
constexpr char32_t kReplacement = 0xFFFD;

struct CharsetNames {
  std::string primary;
  std::string fallback;  // tried for one character where the primary fails
  bool utf8 = false;
};

// ASCII-only upper-casing, so the result does not depend on the locale.
std::string Upper(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return upper;
}

CharsetNames Resolve(std::string_view charset) {
  std::string name = Upper(charset);
  if (name == "GBK" || name == "CP936" || name == "GB2312" || name == "X-GBK" || name == "936")
    return {"GBK", "GB18030", false};
  // UTF-16LE gets no fallback, and no continuation bytes are skipped on its errors.
  if (name == "UNICODE") return {"UTF-16LE", "", false};
  if (name == "UTF8") name = "UTF-8";
  return {name, "", name == "UTF-8"};
}

// Writes U+FFFD with the first converter that can hold it.
template <typename Run>
bool EncodeReplacement(Iconv& primary, Iconv* fallback, Run& run) {
  // The primary converter is tried before the fallback. Each converter is reset before and after
  // its try, so a failed attempt leaves no partial shift state behind.
  for (Iconv* converter : {&primary, fallback}) {
    if (converter == nullptr || !converter->Valid()) continue;
    converter->Reset();
    const char* in = reinterpret_cast<const char*>(&kReplacement);
    std::size_t inLeft = sizeof kReplacement;
    if (run(*converter, in, inLeft) == Iconv::Stop::Done && inLeft == 0) return true;
    converter->Reset();
  }
  return false;
}

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

// Returns nullopt only when iconv cannot open the primary charset. Bad input never fails the call;
// it yields U+FFFD characters instead.
std::optional<std::u32string> DecodeCharset(std::string_view bytes, std::string_view charset) {
  CharsetNames names = Resolve(charset);
  Iconv primary(kUtf32, names.primary.c_str());
  if (!primary.Valid()) return std::nullopt;
  std::unique_ptr<Iconv> fallback;
  if (!names.fallback.empty()) fallback = std::make_unique<Iconv>(kUtf32, names.fallback.c_str());

  std::u32string text(bytes.size() + 1, U'\0');  // never more characters than bytes
  const char* in = bytes.data();
  std::size_t inLeft = bytes.size();
  char* out = reinterpret_cast<char*>(text.data());
  std::size_t outLeft = text.size() * sizeof(char32_t);
  auto emit = [&](char32_t c) {
    std::memcpy(out, &c, sizeof c);
    out += sizeof c;
    outLeft -= sizeof c;
  };

  while (inLeft > 0) {
    Iconv::Stop stop = primary.Convert(in, inLeft, out, outLeft);
    if (stop == Iconv::Stop::Done) break;
    // The converter is reset after an error, so the next run starts from its initial state.
    primary.Reset();
    // A sequence cut off at the end of the input gives a single U+FFFD and ends the decoding.
    if (stop == Iconv::Stop::IncompleteInput) {
      emit(kReplacement);
      break;
    }
    if (fallback && fallback->Valid()) {
      // Exactly one character: the output has room for one only.
      fallback->Reset();
      const char* probe = in;
      // Up to four bytes are offered, enough for one four-byte GB18030 sequence.
      std::size_t probeLeft = inLeft < 4 ? inLeft : 4;
      char* probeOut = out;
      std::size_t probeOutLeft = sizeof(char32_t);
      fallback->Convert(probe, probeLeft, probeOut, probeOutLeft);
      // The fallback's result counts only if it consumed input and filled exactly one character.
      // Otherwise the bytes fall through to the replacement below.
      if (probe != in && probeOutLeft == 0) {
        inLeft -= static_cast<std::size_t>(probe - in);
        in = probe;
        out = probeOut;
        outLeft -= sizeof(char32_t);
        continue;
      }
    }
    emit(kReplacement);
    ++in;
    --inLeft;
    // For UTF-8, the continuation bytes after the bad byte are skipped too, so one broken sequence
    // gives one U+FFFD. For example, E2 82 41 decodes to U+FFFD followed by "A".
    while (names.utf8 && inLeft > 0 && IsUtf8Continuation(*in)) {
      ++in;
      --inLeft;
    }
  }
  // Shrinks the text to the characters actually written, measured by how far the output pointer
  // moved.
  text.resize(static_cast<std::size_t>(reinterpret_cast<char32_t*>(out) - text.data()));
  return text;
}

std::optional<std::string> EncodeCharset(std::u32string_view text, std::string_view charset) {
  CharsetNames names = Resolve(charset);
  Iconv primary(names.primary.c_str(), kUtf32);
  if (!primary.Valid()) return std::nullopt;
  std::unique_ptr<Iconv> fallback;
  if (!names.fallback.empty()) fallback = std::make_unique<Iconv>(names.fallback.c_str(), kUtf32);

  std::string bytes;
  // Four bytes per character plus some slack covers most charsets; the run lambda grows the buffer
  // when it does not.
  bytes.resize(text.size() * 4 + 16);
  const char* in = reinterpret_cast<const char*>(text.data());
  std::size_t inLeft = text.size() * sizeof(char32_t);
  std::size_t written = 0;

  // Converts one run with `converter`, growing the output as needed.
  auto run = [&](Iconv& converter, const char*& from, std::size_t& fromLeft) {
    for (;;) {
      // The output pointer is rebuilt from `written` on every pass because the resize below can
      // move the buffer.
      char* out = bytes.data() + written;
      std::size_t outLeft = bytes.size() - written;
      Iconv::Stop stop = converter.Convert(from, fromLeft, out, outLeft);
      written = static_cast<std::size_t>(out - bytes.data());
      if (stop != Iconv::Stop::OutputFull) return stop;
      bytes.resize(bytes.size() * 2 + 16);
    }
  };

  while (inLeft > 0) {
    Iconv::Stop stop = run(primary, in, inLeft);
    if (stop == Iconv::Stop::Done) break;
    primary.Reset();
    // Iconv is left pointing at the character it could not encode, so `one` offers exactly that
    // character, and only that one, to the fallback.
    const char* one = in;
    std::size_t oneLeft = sizeof(char32_t);
    bool done = false;
    if (fallback && fallback->Valid()) {
      fallback->Reset();
      done = run(*fallback, one, oneLeft) == Iconv::Stop::Done && oneLeft == 0;
    }
    if (!done) done = EncodeReplacement(primary, fallback.get(), run);
    // When neither converter can write U+FFFD, a "?" marks the character. The buffer grows first
    // if it is full.
    if (!done) {
      if (bytes.size() == written) bytes.resize(bytes.size() + 16);
      bytes[written++] = '?';
    }
    in += sizeof(char32_t);
    inLeft -= sizeof(char32_t);
  }
  // Stateful encodings end with a shift back to the initial state.
  for (;;) {
    char* out = bytes.data() + written;
    std::size_t outLeft = bytes.size() - written;
    Iconv::Stop stop = primary.Flush(out, outLeft);
    written = static_cast<std::size_t>(out - bytes.data());
    if (stop != Iconv::Stop::OutputFull) break;
    bytes.resize(bytes.size() * 2 + 16);
  }
  bytes.resize(written);
  return bytes;
}

}  // namespace lumiq
