/*
 * Each search walks the text from its first byte along character starts, so a start position that
 * lands on a second byte never becomes a match. MatchesAt compares at one offset; Find stops at
 * the first hit, FindLast keeps the last, and ReplaceText copies the untouched spans between hits.
 * Results turn 0-based offsets into 1-based positions by adding one.
 */
#include "text/TextSearch.h"

namespace lumiq {
namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether `pattern` stands at byte offset `at` of `text`. Case folding applies
// to single-byte characters of the pattern only, so a trail byte that happens
// to be a letter is compared exactly.
bool MatchesAt(std::string_view text, std::size_t at, std::string_view pattern, bool ignoreCase) {
  // at is a character start below the size in every caller here, so the subtraction cannot wrap.
  if (text.size() - at < pattern.size()) return false;
  if (!ignoreCase) return text.compare(at, pattern.size(), pattern) == 0;
  for (std::size_t i = 0; i < pattern.size();) {
    std::size_t size = CharSizeAt(pattern, i);
    if (size == 1) {
      if (FoldAscii(pattern[i]) != FoldAscii(text[at + i])) return false;
    } else if (pattern.compare(i, size, text.substr(at + i, size)) != 0) {
      return false;
    }
    i += size;
  }
  return true;
}

// Calls visit(offset) for every character start at or after `from`, in order,
// until visit returns false.
template <typename Visit>
void ForEachCharStart(std::string_view text, std::size_t from, Visit visit) {
  // Starting at 0 rather than at from keeps i on character boundaries even when from falls on a
  // second byte.
  for (std::size_t i = 0; i < text.size(); i += CharSizeAt(text, i)) {
    if (i >= from && !visit(i)) return;
  }
}

}  // namespace

long Find(std::string_view text, std::string_view pattern, long start, bool ignoreCase) {
  if (text.empty()) return -1;
  // A start of 1 or less means the beginning; start 3 means offset 2, and a start past the end
  // finds nothing.
  std::size_t from = start > 1 ? static_cast<std::size_t>(start - 1) : 0;
  if (from >= text.size()) return -1;
  long found = -1;
  ForEachCharStart(text, from, [&](std::size_t i) {
    if (!MatchesAt(text, i, pattern, ignoreCase)) return true;
    found = static_cast<long>(i) + 1;
    return false;
  });
  return found;
}

long FindLast(std::string_view text, std::string_view pattern, bool ignoreCase) {
  long found = -1;
  ForEachCharStart(text, 0, [&](std::size_t i) {
    // Every character start is tested, so overlapping matches count: "aa" in "aaa" gives 2.
    if (MatchesAt(text, i, pattern, ignoreCase)) found = static_cast<long>(i) + 1;
    return true;
  });
  return found;
}

bool Contains(std::string_view text, std::string_view pattern, bool ignoreCase) {
  return Find(text, pattern, 1, ignoreCase) > 0;
}

Text ReplaceText(std::string_view text, std::string_view find, std::string_view replacement, long start,
                 long count, bool ignoreCase) {
  if (find.empty() || count == 0) return Text(text);
  std::size_t from = start > 1 ? static_cast<std::size_t>(start - 1) : 0;
  Text out;
  out.reserve(text.size());
  std::size_t copied = 0;
  long replaced = 0;
  for (std::size_t i = 0; i < text.size();) {
    if (i >= from && (count < 0 || replaced < count) && MatchesAt(text, i, find, ignoreCase)) {
      out.append(text.substr(copied, i - copied));
      out.append(replacement);
      // Jumping over the whole find text keeps replacements from overlapping: replacing "aa" with
      // "b" in "aaa" gives "ba".
      i += find.size();
      copied = i;
      ++replaced;
    } else {
      i += CharSizeAt(text, i);
    }
  }
  out.append(text.substr(copied));
  return out;
}

Text ToLowerAscii(std::string_view text) {
  Text out(text);
  ForEachCharStart(out, 0, [&](std::size_t i) {
    out[i] = FoldAscii(out[i]);
    return true;
  });
  return out;
}

}  // namespace lumiq
