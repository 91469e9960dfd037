#pragma once
// The program's text model: texts are GBK byte strings, byte sets are counted
// byte arrays. Characters GBK cannot hold are stored as their GB18030 four-byte
// sequences, which two-byte character stepping keeps aligned.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lumiq {

using Text = std::string;
using ByteSet = std::vector<std::uint8_t>;

// A byte at 0x80 or above begins a two-byte character.
inline std::size_t CharSizeAt(std::string_view text, std::size_t i) {
  if (static_cast<unsigned char>(text[i]) < 0x80 || i + 1 >= text.size()) return 1;
  return 2;
}

inline ByteSet ToBytes(std::string_view text) { return ByteSet(text.begin(), text.end()); }

// A text ends at its first NUL, as a C string does.
inline Text ToText(const ByteSet& bytes) {
  Text text(bytes.begin(), bytes.end());
  if (auto nul = text.find('\0'); nul != Text::npos) text.resize(nul);
  return text;
}

}  // namespace lumiq
