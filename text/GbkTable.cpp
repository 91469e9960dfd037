#include "text/GbkTable.h"

#include <string>

#include "text/Iconv.h"

namespace lumiq {
namespace {

// The code iconv writes for `c`, when it is one or two bytes.
std::uint16_t EncodeOne(Iconv& encoder, char32_t c) {
  std::string bytes;
  if (!encoder.EncodeOne(c, bytes)) return 0;
  if (bytes.size() == 1) return static_cast<unsigned char>(bytes[0]);
  if (bytes.size() == 2)
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[0]) << 8 |
                                      static_cast<unsigned char>(bytes[1]));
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
    char32_t c = 0;
    if (decoder.DecodeOne(std::string_view(bytes, size), c) != size || c == 0 || c >= 0x10000) return;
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
