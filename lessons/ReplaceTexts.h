#pragma once
#include <optional>
#include <utility>
#include <vector>

#include "text/Text.h"

namespace lumiq {

struct Replacement {
  Text find;
  Text replaceWith;
};

// Applies up to five pairs one after another, each to the result of the one
// before, from `start` (1: the first character), replacing at most `count`
// matches (not given: all), ignoring letter case unless `caseSensitive`.
// A pair whose find text is empty changes nothing; matches step over two-byte characters.
Text ReplaceTexts(std::string_view text, const std::vector<Replacement>& pairs, long start = 1,
                  std::optional<long> count = std::nullopt, bool caseSensitive = false);

}  // namespace lumiq
