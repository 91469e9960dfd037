#pragma once
// Cutting pieces out of GBK texts: markers, header lines, splitting, ends.
#include <vector>

#include "text/Text.h"

namespace lumiq {

// The bytes between the first `left` at or after `start` (0 and 1 both mean
// the beginning) and the first `right` after it; empty when either is
// missing or `right` is empty. "#引号" in a marker stands for a double quote.
Text TextBetween(std::string_view text, std::string_view left, std::string_view right, long start = 1,
                 bool ignoreCase = false);

// The text up to the first `marker` at or after `start`; empty when it does not occur.
Text TextBefore(std::string_view text, std::string_view marker, long start = 1, bool ignoreCase = false);

// Name and value of a "Name: value" line, trimmed; both empty without a ":".
Text HeaderName(std::string_view line);
Text HeaderValue(std::string_view line);

// Pieces between separators: a leading or doubled separator gives an empty
// piece, a trailing one gives none, and an empty text gives no pieces.
std::vector<Text> Split(std::string_view text, std::string_view separator);

// The first or last n bytes; n of 0 or less gives empty text. Every caller
// uses them on ASCII markers, where bytes and characters coincide.
Text Left(std::string_view text, long n);
Text Right(std::string_view text, long n);

}  // namespace lumiq
