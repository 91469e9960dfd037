#pragma once
// The version gate's notice is kept masked, with a check value made from a
// key's MD5 digest; these routines check and unmask it.
#include "text/Text.h"

namespace lumiq {

// The notice text, or empty text when the check (the last 9 characters)
// does not match the key's digest.
Text NoticeDecipher(std::string_view data, std::string_view key, int mask);

// The inverse, as the build makes the stored data.
Text NoticeEncipher(std::string_view gbkText, std::string_view key, int mask);

}  // namespace lumiq
