#include "tests/fuzz/FuzzInput.h"
#include "text/TextPieces.h"
#include "text/TextSearch.h"
#include "text/TextSpaces.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto pieces = FuzzPieces(data, size, 3);
  const std::string& text = pieces[0];
  const std::string& left = pieces[1];
  const std::string& right = pieces[2];

  lumiq::Text between = lumiq::TextBetween(text, left, right, 1, size % 2 == 0);
  FUZZ_CHECK(text.find(between) != std::string::npos);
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
