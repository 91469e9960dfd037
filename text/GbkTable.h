#pragma once
// The GBK (CP936) code table, read once from iconv: looking characters up in
// a table is many times faster than iconv's per-character path, and lesson
// answers are converted in full on every fetch.
#include <cstdint>

namespace lumiq {

class GbkTable final {
 public:
  static const GbkTable& Instance();

  // The character of a two-byte code (lead << 8 | trail), or of the single
  // byte 0x80; 0 when GBK has none there.
  char32_t Decode(std::uint16_t code) const { return decode_[code]; }
  // The code of a character of the Basic Multilingual Plane (a value below
  // 0x100 is one byte); 0 when GBK cannot hold it.
  std::uint16_t Encode(char32_t c) const { return c < 0x10000 ? encode_[c] : 0; }

 private:
  GbkTable();
  char32_t decode_[0x10000] = {};
  std::uint16_t encode_[0x10000] = {};
};

}  // namespace lumiq
