#pragma once
// Characters that show nothing themselves but change how the text around
// them displays: control characters break a line or draw as boxes; a
// right-to-left override makes "evil\u202Eexe.mp4" read as an .mp4 ending in
// "4pm.exe"; zero-width characters make two texts look the same.
#include "text/Text.h"

namespace lumiq {

// C0 and C1 controls, DEL, and the invisible and bidirectional format characters.
bool IsUnseenCharacter(char32_t c);

// The GBK text with each unseen character replaced by a space, for a line
// that shows text from outside.
Text BlankUnseenCharacters(std::string_view gbk);

}  // namespace lumiq
