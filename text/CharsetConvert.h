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

// UTF-8 as it comes back from GBK: up to its first NUL, each malformed
// sequence one U+FFFD, as Utf8ToGbk reads it. Every character survives the
// way through GBK (GB18030's four-byte codes hold what GBK has not), so this
// is GbkToUtf8(Utf8ToGbk(utf8)) without the detour.
std::string CleanUtf8(std::string_view utf8);
// True when CleanUtf8 gives the text back unchanged: no NUL, nothing malformed.
bool IsCleanUtf8(std::string_view utf8);

}  // namespace lumiq
