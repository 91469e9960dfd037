#pragma once
// Conversions between the site's UTF-8 and the program's GBK texts.
#include <optional>

#include "text/Text.h"

namespace lumiq {

// Converts `data` from `fromCharset` (empty: "UTF-8") to `toCharset` (empty:
// "GBK"); the defaults are written back into the caller's variables. When
// `skipBytes` is given, that many leading bytes of the output are left out.
// Empty when a character set is unknown.
ByteSet CharsetConvert(const ByteSet& data, Text* fromCharset = nullptr, Text* toCharset = nullptr,
                       std::optional<long> skipBytes = std::nullopt);

// The two conversions at the boundary to the operating system and the site.
Text Utf8ToGbk(std::string_view utf8);
std::string GbkToUtf8(std::string_view gbk);

}  // namespace lumiq
