#include "text/GbkCodec.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "text/GbkTable.h"
#include "text/Iconv.h"

namespace lumiq {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Private-use characters that older editions of GB18030 gave two-byte codes
// which later editions took for other characters (A6D9 is U+FE10 here, FE51
// U+20087): this machine's iconv has no code for them at all. So that no
// character is lost, they get four-byte codes that GB18030 leaves unassigned,
// from 84 31 A5 30 onwards, in this order.
constexpr char32_t kUnmappedPrivateUse[] = {
    0xE78D, 0xE78E, 0xE78F, 0xE790, 0xE791, 0xE792, 0xE793, 0xE794, 0xE795, 0xE796, 0xE816, 0xE817,
    0xE818, 0xE81E, 0xE826, 0xE82B, 0xE82C, 0xE831, 0xE832, 0xE83B, 0xE843, 0xE854, 0xE855, 0xE864,
};
constexpr int kUnmappedCount = static_cast<int>(std::size(kUnmappedPrivateUse));
// The linear index of 84 31 A5 30 among four-byte codes.
constexpr int kFirstSpareCode = ((0x84 - 0x81) * 10 + 1) * 1260 + (0xA5 - 0x81) * 10;

int FourByteIndex(std::string_view bytes) {
  auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() < 4 || b(1) < 0x30 || b(1) > 0x39 || b(2) < 0x81 || b(2) > 0xFE || b(3) < 0x30 ||
      b(3) > 0x39)
    return -1;
  return (((b(0) - 0x81) * 10 + (b(1) - 0x30)) * 126 + (b(2) - 0x81)) * 10 + (b(3) - 0x30);
}

// The spare code's slot in the table, or -1.
int SpareSlot(std::string_view bytes) {
  if (bytes.empty() || static_cast<unsigned char>(bytes[0]) != 0x84) return -1;
  int slot = FourByteIndex(bytes) - kFirstSpareCode;
  return slot >= 0 && slot < kUnmappedCount ? slot : -1;
}

bool AppendSpareCode(char32_t c, std::string& out) {
  const auto* found = std::find(std::begin(kUnmappedPrivateUse), std::end(kUnmappedPrivateUse), c);
  if (found == std::end(kUnmappedPrivateUse)) return false;
  int index = kFirstSpareCode + static_cast<int>(found - std::begin(kUnmappedPrivateUse));
  out += static_cast<char>(0x81 + index / 12600);
  out += static_cast<char>(0x30 + index / 1260 % 10);
  out += static_cast<char>(0x81 + index / 10 % 126);
  out += static_cast<char>(0x30 + index % 10);
  return true;
}

// One GB18030 character at the start of `bytes`; its length, or 0.
std::size_t DecodeGb18030(std::string_view bytes, char32_t& c) {
  std::shared_ptr<Iconv> decoder = Iconv::Cached(kIconvUtf32, "GB18030");
  return decoder->Valid() ? decoder->DecodeOne(bytes.substr(0, 4), c) : 0;
}

bool AppendGb18030(char32_t c, std::string& out) {
  std::shared_ptr<Iconv> encoder = Iconv::Cached("GB18030", kIconvUtf32);
  return encoder->Valid() && encoder->EncodeOne(c, out);
}

}  // namespace

std::size_t DecodeGbkChar(std::string_view bytes, std::size_t at, char32_t& c) {
  const GbkTable& table = GbkTable::Instance();
  auto lead = static_cast<unsigned char>(bytes[at]);
  if (lead < 0x80) {
    c = lead;
    return 1;
  }
  if (lead == 0x80 && (c = table.Decode(0x80)) != 0) return 1;
  if (at + 1 < bytes.size()) {
    c = table.Decode(static_cast<std::uint16_t>(lead << 8 | static_cast<unsigned char>(bytes[at + 1])));
    if (c != 0) return 2;
  }
  if (int slot = SpareSlot(bytes.substr(at)); slot >= 0) {
    c = kUnmappedPrivateUse[slot];
    return 4;
  }
  if (std::size_t length = DecodeGb18030(bytes.substr(at), c); length != 0) return length;
  c = kReplacement;
  return 1;
}

void AppendGbk(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
    return;
  }
  if (std::uint16_t code = GbkTable::Instance().Encode(c); code != 0) {
    if (code > 0xFF) out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
    return;
  }
  if (AppendGb18030(c, out) || AppendSpareCode(c, out) || AppendGb18030(kReplacement, out)) return;
  out += '?';
}

}  // namespace lumiq
