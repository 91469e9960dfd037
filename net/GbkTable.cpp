#include "net/GbkTable.h"

#include <cstring>

#include "net/Iconv.h"

namespace lumiq {
namespace {

// The one character iconv reads from `bytes`, or 0.
char32_t DecodeOne(Iconv& decoder, const char* bytes, std::size_t size) {
  decoder.Reset();
  char32_t c = 0;
  const char* in = bytes;
  std::size_t inLeft = size;
  char* out = reinterpret_cast<char*>(&c);
  std::size_t outLeft = sizeof c;
  if (decoder.Convert(in, inLeft, out, outLeft) != Iconv::Stop::Done || inLeft != 0 || outLeft != 0) return 0;
  return c;
}

// The code iconv writes for `c`, when it is one or two bytes.
std::uint16_t EncodeOne(Iconv& encoder, char32_t c) {
  encoder.Reset();
  const char* in = reinterpret_cast<const char*>(&c);
  std::size_t inLeft = sizeof c;
  unsigned char bytes[8];
  char* out = reinterpret_cast<char*>(bytes);
  std::size_t outLeft = sizeof bytes;
  if (encoder.Convert(in, inLeft, out, outLeft) != Iconv::Stop::Done) return 0;
  std::size_t written = sizeof bytes - outLeft;
  if (written == 1) return bytes[0];
  if (written == 2) return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
  return 0;
}

}  // namespace

const GbkTable& GbkTable::Instance() {
  static const GbkTable table;  // built once, on first use, by whichever thread comes first
  return table;
}

GbkTable::GbkTable() {
  Iconv decoder(kIconvUtf32, "GBK");
  Iconv encoder("GBK", kIconvUtf32);
  if (!decoder.Valid() || !encoder.Valid()) return;
  auto add = [&](std::uint16_t code, const char* bytes, std::size_t size) {
    char32_t c = DecodeOne(decoder, bytes, size);
    if (c == 0 || c >= 0x10000) return;
    decode_[code] = c;
    // Where two codes read as one character, iconv says which one writes it.
    if (encode_[c] == 0) encode_[c] = EncodeOne(encoder, c);
  };
  const char euro = '\x80';
  add(0x80, &euro, 1);
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      add(static_cast<std::uint16_t>(lead << 8 | trail), pair, 2);
    }
  }
}

}  // namespace lumiq
