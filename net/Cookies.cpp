/*
 * Works with cookie texts. It collects the cookie part of each Set-Cookie header line, merges
 * received cookies over kept ones by name, drops deleted and repeated entries, and joins
 * everything with "; ".
 */
#include "net/Cookies.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "text/TextPieces.h"
#include "text/TextSearch.h"
#include "text/TextSpaces.h"

namespace lumiq {
namespace {

bool IsDeletedEntry(std::string_view entry) { return Right(entry, 8) == "=deleted"; }

// Joins pieces, each followed by the separator, then drops the final separator.
Text JoinPieces(const std::vector<Text>& pieces, std::string_view separator) {
  Text joined;
  for (const Text& piece : pieces) {
    joined += piece;
    joined += separator;
  }
  // Drops the separator after the last piece. An empty list gives an empty text.
  joined.resize(joined.size() >= separator.size() ? joined.size() - separator.size() : 0);
  return joined;
}

}  // namespace

Text ResponseCookies(std::string_view responseHeaders) {
  std::vector<Text> values;
  for (const Text& line : Split(responseHeaders, "\r\n")) {
    // Only lines whose text before ": " is exactly "Set-Cookie" count; a line with other letter
    // case is skipped.
    if (TextBefore(line, ": ") != "Set-Cookie") continue;
    if (!Contains(line, ";")) {
      // A line without attributes: the header name is removed, ignoring case, and the rest
      // trimmed, so "Set-Cookie: a=1" gives "a=1".
      values.push_back(Trim(ReplaceText(line, "Set-Cookie:", "", 1, -1, true)));
    } else {
      // With attributes, only the text up to the first ";" is kept: "Set-Cookie: sid=ab; Path=/"
      // gives "sid=ab".
      values.push_back(Trim(TextBetween(line, "Set-Cookie:", ";")));
    }
  }
  return JoinPieces(values, "; ");
}

Text CookieMerge(Text& kept, Text& received) {
  kept = RemoveSpaces(kept);
  received = RemoveSpaces(received);
  std::vector<Text> entries = Split(received, ";");
  // Names seen so far, received and kept alike: a kept entry whose name is
  // already there is dropped. A set keeps the merge linear in the cookies.
  std::unordered_set<Text> names;
  // Received names go in first, so they win over kept entries of the same name.
  for (const Text& entry : entries) names.insert(CookieName(entry));
  for (Text& old : Split(kept, ";")) {
    if (names.insert(CookieName(old)).second) entries.push_back(std::move(old));
  }
  // Deleted entries are removed only after the name check, so a received "sid=deleted" still
  // blocks a kept "sid=1". For example, kept "sid=1;a=2" with received "sid=deleted" ends as
  // "a=2".
  std::erase_if(entries, [](const Text& entry) { return IsDeletedEntry(entry); });
  kept = UniqueItems(JoinPieces(entries, "; "), "; ");
  return kept;
}

Text CookieName(std::string_view entry) {
  long equals = Find(entry, "=");
  if (equals < 0) return Trim(entry);
  return Trim(entry.substr(0, static_cast<std::size_t>(equals - 1)));
}

Text UniqueItems(std::string_view text, std::string_view separator) {
  std::vector<Text> kept;
  // The set holds views into `pieces`, which stays alive and unchanged for the whole loop, so the
  // views stay valid.
  std::unordered_set<std::string_view> seen;
  std::vector<Text> pieces = Split(text, separator);
  for (const Text& piece : pieces) {
    if (seen.insert(piece).second) kept.push_back(piece);
  }
  return JoinPieces(kept, separator);
}

}  // namespace lumiq
