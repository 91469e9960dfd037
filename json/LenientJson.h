#pragma once
// What a script engine reads in a JSON text but a strict parser refuses: a
// lone surrogate escape (half an emoji cut by the site) reads as U+FFFD, a
// number beyond the range of a double as Infinity. One odd value must not
// blank a whole answer.
#include <optional>
#include <string>
#include <string_view>

#include "json/JsonValue.h"

namespace lumiq {

// The text with those values rewritten so a strict parser takes them, or
// nullopt when it holds none (the common case: nothing is copied).
std::optional<std::string> RewriteLenientValues(std::string_view utf8);

// After parsing a rewritten text: the numbers beyond range become infinities again.
void RestoreInfinities(JsonValue& value);

}  // namespace lumiq
