#include "text/GbkCodec.h"

#include <memory>

#include "text/GbkTable.h"
#include "text/Iconv.h"

namespace lumiq {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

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
  if (AppendGb18030(c, out) || AppendGb18030(kReplacement, out)) return;
  out += '?';
}

}  // namespace lumiq
