/*
 * Decides which code points draw nothing yet change the display, and blanks them in GBK text by
 * passing through UTF-8 so each code point can be tested.
 */
#include "text/UnseenCharacters.h"

#include "text/CharsetConvert.h"
#include "text/Utf8.h"

namespace lumiq {

bool IsUnseenCharacter(char32_t c) {
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x00AD || c == 0x061C || c == 0x180E ||
         (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) ||
         c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB) || (c >= 0xE0000 && c <= 0xE007F);
}

Text BlankUnseenCharacters(std::string_view gbk) {
  const std::string utf8 = GbkToUtf8(gbk);
  std::string shown;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c;
    const std::size_t size = DecodeUtf8Char(utf8, i, c);
    // A malformed sequence reads as U+FFFD, which is not in the list, so its bytes are copied
    // unchanged.
    if (IsUnseenCharacter(c))
      shown += ' ';
    else
      shown.append(utf8, i, size);
    i += size;
  }
  return Utf8ToGbk(shown);
}

}  // namespace lumiq
