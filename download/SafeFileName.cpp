#include "download/SafeFileName.h"

#include "text/CharsetConvert.h"
#include "text/PercentDecode.h"
#include "text/TextSearch.h"

namespace lumiq {
namespace {

// 255 bytes a name, less room for "(99)" and ";".
constexpr std::size_t kMaxNameBytes = 255 - 5;

bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Cuts UTF-8 text to at most `limit` bytes at a character boundary.
std::string CutUtf8(std::string text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t cut = limit;
  while (cut > 0 && IsUtf8Continuation(text[cut])) --cut;
  text.resize(cut);
  return text;
}

}  // namespace

Text MakeSafeFileName(std::string_view gbkName) {
  std::string name = GbkToUtf8(gbkName);
  std::string clean;
  for (char c : name) {
    auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\')
      clean += '_';
    else if (byte < 0x20 || byte == 0x7F)
      continue;
    else
      clean += c;
  }
  // Trailing spaces and dots make names other programs mishandle; leading dots hide files.
  while (!clean.empty() && (clean.back() == ' ' || clean.back() == '.')) clean.pop_back();
  std::size_t first = clean.find_first_not_of(". ");
  clean = first == std::string::npos ? std::string() : clean.substr(first);

  if (clean.size() > kMaxNameBytes) {
    std::size_t dot = clean.rfind('.');
    std::string extension = dot != std::string::npos && clean.size() - dot <= 16 ? clean.substr(dot) : "";
    clean = CutUtf8(clean.substr(0, clean.size() - extension.size()), kMaxNameBytes - extension.size()) +
            extension;
  }
  return Utf8ToGbk(clean);
}

Text NumberedName(std::string_view gbkPath, int n) {
  long slash = FindLast(gbkPath, "/");
  std::size_t nameStart = slash < 0 ? 0 : static_cast<std::size_t>(slash);
  long dot = Find(gbkPath, ".", static_cast<long>(nameStart) + 1);
  std::size_t insertAt = dot < 0 ? gbkPath.size() : static_cast<std::size_t>(dot - 1);
  return Text(gbkPath.substr(0, insertAt)) + "(" + std::to_string(n) + ")" + Text(gbkPath.substr(insertAt));
}

Text FileNameFromAddress(std::string_view address) {
  std::string_view path = address.substr(0, address.find_first_of("?#"));
  std::size_t slash = path.rfind('/');
  std::string_view segment = slash == std::string_view::npos ? path : path.substr(slash + 1);
  Text name = MakeSafeFileName(PercentDecode(segment, true));
  return name.empty() ? "download" : name;
}

}  // namespace lumiq
