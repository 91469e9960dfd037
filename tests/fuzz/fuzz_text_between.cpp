#include "tests/fuzz/FuzzInput.h"
#include "text/TextPieces.h"
#include "text/TextSearch.h"
#include "text/TextSpaces.h"

namespace {

// "#引号" in GBK: a marker read as a double quote.
constexpr std::string_view kQuoteMarker = "#\xD2\xFD\xBA\xC5";

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameText(std::string_view a, std::string_view b, bool ignoreCase) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ignoreCase ? FoldAscii(a[i]) != FoldAscii(b[i]) : a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto pieces = FuzzPieces(data, size, 3);
  const std::string& text = pieces[0];
  const std::string& left = pieces[1];
  const std::string& right = pieces[2];

  const bool ignoreCase = size % 2 == 0;
  lumiq::Text between = lumiq::TextBetween(text, left, right, 1, ignoreCase);
  // A result sits right after the left marker and right before the right one.
  // (The quote marker stands for another text; such markers are left out here.)
  if (!between.empty() && left.find(kQuoteMarker) == std::string::npos &&
      right.find(kQuoteMarker) == std::string::npos) {
    bool placed = false;
    for (std::size_t at = 0; !placed && at + left.size() + between.size() + right.size() <= text.size();
         ++at) {
      placed = SameText(text.substr(at, left.size()), left, ignoreCase) &&
               text.compare(at + left.size(), between.size(), between) == 0 &&
               SameText(text.substr(at + left.size() + between.size(), right.size()), right, ignoreCase);
    }
    FUZZ_CHECK(placed);
  }
  lumiq::Text before = lumiq::TextBefore(text, left);
  FUZZ_CHECK(text.compare(0, before.size(), before) == 0);
  lumiq::Text trimmed = lumiq::Trim(text);
  FUZZ_CHECK(text.find(trimmed) != std::string::npos);

  long at = lumiq::Find(text, left);
  FUZZ_CHECK(at == -1 || (at >= 1 && static_cast<std::size_t>(at) <= text.size()));

  if (!left.empty()) {
    // Joining the pieces gives the text back, less a trailing separator.
    std::string joined;
    auto split = lumiq::Split(text, left);
    for (std::size_t i = 0; i < split.size(); ++i) joined += (i ? left : "") + split[i];
    FUZZ_CHECK(joined == text || joined + left == text);
  }
  return 0;
}
