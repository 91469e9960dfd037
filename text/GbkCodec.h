#pragma once
// GBK read and written through the code table, extended by GB18030: a
// character GBK cannot hold is written, and read back, as its GB18030
// sequence, while every GBK character keeps its CP936 bytes.
#include <string>
#include <string_view>

namespace lumiq {

// Reads the character at `at` into `c` and returns the bytes it took; a byte
// that begins no character reads as one U+FFFD.
std::size_t DecodeGbkChar(std::string_view bytes, std::size_t at, char32_t& c);

// A character neither GBK nor GB18030 can hold is written as U+FFFD's sequence.
void AppendGbk(char32_t c, std::string& out);

}  // namespace lumiq
