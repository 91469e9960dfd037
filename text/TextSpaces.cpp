#include "text/TextSpaces.h"

namespace lumiq {
namespace {

// Size of the space character at i, or 0 when the character there is no space.
std::size_t SpaceSizeAt(std::string_view text, std::size_t i) {
  if (text[i] == ' ') return 1;
  if (CharSizeAt(text, i) == 2 && text[i] == '\xA1' && text[i + 1] == '\xA1') return 2;
  return 0;
}

}  // namespace

Text Trim(std::string_view text) {
  // Walk whole characters so that a trail byte A1 is never taken for half of a space.
  std::size_t begin = text.size();
  std::size_t end = 0;
  for (std::size_t i = 0; i < text.size(); i += CharSizeAt(text, i)) {
    if (SpaceSizeAt(text, i) != 0) continue;
    if (begin == text.size()) begin = i;
    end = i + CharSizeAt(text, i);
  }
  if (begin >= end) return {};
  return Text(text.substr(begin, end - begin));
}

Text RemoveSpaces(std::string_view text) {
  Text out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t size = CharSizeAt(text, i);
    if (SpaceSizeAt(text, i) == 0) out.append(text.substr(i, size));
    i += size;
  }
  return out;
}

}  // namespace lumiq
