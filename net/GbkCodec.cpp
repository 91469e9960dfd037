/*
 * Reads and writes GBK one character at a time through the shared GbkTable. It falls back to
 * GB18030, via a per-thread cached iconv descriptor, for what the table lacks, and to U+FFFD when
 * both fail.
 */
#include "net/GbkCodec.h"

#include <memory>

#include "net/GbkTable.h"
#include "net/Iconv.h"

namespace lumiq {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// One GB18030 character at the start of `bytes`; its length, or 0.
std::size_t DecodeGb18030(std::string_view bytes, char32_t& c) {
  std::shared_ptr<Iconv> decoder = Iconv::Cached(kIconvUtf32, "GB18030");
  if (!decoder->Valid()) return 0;
  const char* in = bytes.data();
  std::size_t inLeft = bytes.size() < 4 ? bytes.size() : 4;
  char* out = reinterpret_cast<char*>(&c);
  std::size_t outLeft = sizeof c;  // room for exactly one character
  decoder->Convert(in, inLeft, out, outLeft);
  // Output still free means no whole character came out of the first four bytes.
  if (outLeft != 0) return 0;
  return static_cast<std::size_t>(in - bytes.data());
}

bool AppendGb18030(char32_t c, std::string& out) {
  std::shared_ptr<Iconv> encoder = Iconv::Cached("GB18030", kIconvUtf32);
  if (!encoder->Valid()) return false;
  const char* in = reinterpret_cast<const char*>(&c);
  std::size_t inLeft = sizeof c;
  char buffer[8];
  char* next = buffer;
  std::size_t left = sizeof buffer;
  if (encoder->Convert(in, inLeft, next, left) != Iconv::Stop::Done || inLeft != 0) return false;
  out.append(buffer, static_cast<std::size_t>(next - buffer));
  return true;
}

}  // namespace

std::size_t DecodeGbkChar(std::string_view bytes, std::size_t at, char32_t& c) {
  const GbkTable& table = GbkTable::Instance();
  // The caller keeps `at` inside `bytes`.
  auto lead = static_cast<unsigned char>(bytes[at]);
  if (lead < 0x80) {
    c = lead;
    return 1;
  }
  // A lone 0x80 byte is looked up by itself; the table gives 0 for an unmapped code.
  if (lead == 0x80 && (c = table.Decode(0x80)) != 0) return 1;
  if (at + 1 < bytes.size()) {
    c = table.Decode(static_cast<std::uint16_t>(lead << 8 | static_cast<unsigned char>(bytes[at + 1])));
    if (c != 0) return 2;
  }
  if (std::size_t length = DecodeGb18030(bytes.substr(at), c); length != 0) return length;
  c = kReplacement;
  // One byte is skipped so decoding moves past bad input.
  return 1;
}

void AppendGbk(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
    return;
  }
  if (std::uint16_t code = GbkTable::Instance().Encode(c); code != 0) {
    // A code above 0xFF is two bytes, lead first; a one-byte code, such as the one for 0x80, is
    // written alone.
    if (code > 0xFF) out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
    return;
  }
  if (AppendGb18030(c, out) || AppendGb18030(kReplacement, out)) return;
  out += '?';
}

}  // namespace lumiq
