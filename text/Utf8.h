#pragma once
// UTF-8 read and written directly: the site's answers are large and mostly
// ASCII, and a character-set library's general path is several times slower.
#include <string>
#include <string_view>

namespace lumiq {

// Reads the character at `at` into `c` and returns the bytes it took. A
// malformed sequence (a bad lead byte with the continuation bytes after it,
// an overlong form, a surrogate, a sequence cut short) reads as one U+FFFD.
std::size_t DecodeUtf8Char(std::string_view bytes, std::size_t at, char32_t& c);

// Code points that no UTF-8 text may hold are written as U+FFFD.
void AppendUtf8(char32_t c, std::string& out);

}  // namespace lumiq
