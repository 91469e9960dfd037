#pragma once
// Cookie texts: "name=value" entries joined by "; ", as a Cookie header carries them.
#include "text/Text.h"

namespace lumiq {

// The name=value part of every "Set-Cookie" line of a response header text,
// in header order, joined by "; ".
Text ResponseCookies(std::string_view responseHeaders);

// Folds `received` into `kept`: received entries first, then kept entries whose
// names were not received; "=deleted" entries and exact repeats dropped. Both
// arguments lose their spaces, and `kept` ends as the merged text.
Text CookieMerge(Text& kept, Text& received);

// The text before the first "=", trimmed; an entry without "=" is its own name.
Text CookieName(std::string_view entry);

// The text with repeated pieces (byte for byte) removed, first ones kept.
Text UniqueItems(std::string_view text, std::string_view separator);

}  // namespace lumiq
