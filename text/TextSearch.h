#pragma once
// Searching and replacing in GBK texts. Positions are 1-based byte positions;
// -1 means "not found". A match never begins on the second byte of a
// two-byte character, and ignoring case folds ASCII letters only.
#include "text/Text.h"

namespace lumiq {

long Find(std::string_view text, std::string_view pattern, long start = 1, bool ignoreCase = false);
long FindLast(std::string_view text, std::string_view pattern, bool ignoreCase = false);
bool Contains(std::string_view text, std::string_view pattern, bool ignoreCase = false);

// Replaces up to `count` matches (all when count < 0) found at or after `start`.
// An empty find text leaves the text unchanged.
Text ReplaceText(std::string_view text, std::string_view find, std::string_view replacement, long start = 1,
                 long count = -1, bool ignoreCase = false);

// Lower-cases ASCII letters, leaving both bytes of every two-byte character alone.
Text ToLowerAscii(std::string_view text);

}  // namespace lumiq
