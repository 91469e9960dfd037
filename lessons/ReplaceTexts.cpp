/*
 * Chains ReplaceText over at most five find-and-replace pairs, each pair working on the previous
 * pair's output.
 */
#include "lessons/ReplaceTexts.h"

#include "text/TextSearch.h"

namespace lumiq {

Text ReplaceTexts(std::string_view text, const std::vector<Replacement>& pairs, long start,
                  std::optional<long> count, bool caseSensitive) {
  Text result(text);
  // Pairs past the fifth are ignored.
  const std::size_t used = pairs.size() < 5 ? pairs.size() : 5;
  for (std::size_t i = 0; i < used; ++i) {
    result =
        ReplaceText(result, pairs[i].find, pairs[i].replaceWith, start, count.value_or(-1), !caseSensitive);
  }
  return result;
}

}  // namespace lumiq
