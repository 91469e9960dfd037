/*
 * Cuts pieces out of byte texts using the 1-based positions that Find returns, so each cut
 * subtracts one to get a 0-based offset. TextBetween runs two Finds, the second starting just past
 * the left marker, after the quote marker in either marker is rewritten to a double quote. Split
 * walks character starts itself so that a separator never matches inside a two-byte character.
 */
#include "text/TextPieces.h"

#include <algorithm>

#include "text/TextSearch.h"
#include "text/TextSpaces.h"

namespace lumiq {
namespace {

// "#引号" in GBK.
constexpr std::string_view kQuoteMarker = "#\xD2\xFD\xBA\xC5";

Text ExpandQuoteMarker(std::string_view marker) { return ReplaceText(marker, kQuoteMarker, "\""); }

}  // namespace

Text TextBetween(std::string_view text, std::string_view left, std::string_view right, long start,
                 bool ignoreCase) {
  Text leftMarker = ExpandQuoteMarker(left);
  Text rightMarker = ExpandQuoteMarker(right);
  if (rightMarker.empty()) return {};
  long leftAt = Find(text, leftMarker, start, ignoreCase);
  if (leftAt < 0) return {};
  // from is the 1-based position just after the left marker: for "a[bc]d" with "[" and "]", left
  // is found at 2, from is 3, right is found at 5, and the copy takes 5 - 3 = 2 bytes from offset
  // 2, giving "bc".
  long from = leftAt + static_cast<long>(leftMarker.size());
  long rightAt = Find(text, rightMarker, from, ignoreCase);
  if (rightAt < 0) return {};
  return Text(text.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(rightAt - from)));
}

Text TextBefore(std::string_view text, std::string_view marker, long start, bool ignoreCase) {
  long at = Find(text, marker, start, ignoreCase);
  if (at < 0) return {};
  return Text(text.substr(0, static_cast<std::size_t>(at - 1)));
}

Text HeaderName(std::string_view line) {
  long colon = Find(line, ":");
  if (colon < 0) return {};
  // A colon at position 1 gives an empty name; HeaderValue starts at offset colon, the byte after
  // the colon.
  return Trim(line.substr(0, static_cast<std::size_t>(colon - 1)));
}

Text HeaderValue(std::string_view line) {
  long colon = Find(line, ":");
  if (colon < 0) return {};
  return Trim(line.substr(static_cast<std::size_t>(colon)));
}

std::vector<Text> Split(std::string_view text, std::string_view separator) {
  std::vector<Text> pieces;
  if (text.empty()) return pieces;
  if (separator.empty()) return {Text(text)};
  // One walk over the characters: a match never begins on a second byte.
  std::size_t pieceStart = 0;
  for (std::size_t i = 0; i < text.size(); i += CharSizeAt(text, i)) {
    // Skipping offsets below pieceStart keeps matches from overlapping a separator just consumed:
    // with separator "aa", the text "aaab" gives "" and "ab".
    if (i < pieceStart || text.compare(i, separator.size(), separator) != 0) continue;
    pieces.emplace_back(text.substr(pieceStart, i - pieceStart));
    pieceStart = i + separator.size();
  }
  if (pieceStart < text.size()) pieces.emplace_back(text.substr(pieceStart));
  return pieces;
}

Text Left(std::string_view text, long n) {
  if (n <= 0) return {};
  return Text(text.substr(0, std::min<std::size_t>(text.size(), static_cast<std::size_t>(n))));
}

Text Right(std::string_view text, long n) {
  if (n <= 0) return {};
  // An n beyond the size clamps to the whole text.
  std::size_t size = std::min<std::size_t>(text.size(), static_cast<std::size_t>(n));
  return Text(text.substr(text.size() - size));
}

}  // namespace lumiq
