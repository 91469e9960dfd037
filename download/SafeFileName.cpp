/*
 * Turns a name from a site, a user or an address into one file name. The GBK text goes to UTF-8,
 * path separators become "_" and unseen characters are dropped. Leading and trailing dots and
 * spaces are trimmed, and the name is cut to kMaxSafeNameBytes with a short extension kept.
 * NumberedName fits "(n)" into a path under the same 255-byte bound, and FirstNumberedName tries n
 * from 1 to 99 until its callback accepts a candidate.
 */
#include "download/SafeFileName.h"

#include "text/CharsetConvert.h"
#include "text/PercentDecode.h"
#include "text/TextSearch.h"
#include "text/UnseenCharacters.h"
#include "text/Utf8.h"

namespace lumiq {
namespace {

constexpr std::size_t kMaxNameBytes = kMaxSafeNameBytes;

// Bytes of the form 10xxxxxx continue a UTF-8 character and never start one.
bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Cuts UTF-8 text to at most `limit` bytes at a character boundary.
std::string CutUtf8(std::string text, std::size_t limit) {
  if (text.size() <= limit) return text;
  // text[limit] exists because the text is longer than limit. Stepping back over continuation
  // bytes puts the cut just before the first byte of a character, so no character is split.
  std::size_t cut = limit;
  while (cut > 0 && IsUtf8Continuation(text[cut])) --cut;
  text.resize(cut);
  return text;
}

// UTF-8 in and out.
std::string CleanCharacters(std::string_view name) {
  std::string clean;
  for (std::size_t i = 0; i < name.size();) {
    char32_t c;
    // DecodeUtf8Char gives the character at i and its byte count; kept characters are copied as
    // their original bytes, not re-encoded.
    std::size_t size = DecodeUtf8Char(name, i, c);
    if (c == '/' || c == '\\')
      clean += '_';
    else if (!IsUnseenCharacter(c))
      clean.append(name, i, size);
    i += size;
  }
  return clean;
}

}  // namespace

Text CleanNameCharacters(std::string_view gbkName) { return Utf8ToGbk(CleanCharacters(GbkToUtf8(gbkName))); }

Text MakeSafeFileName(std::string_view gbkName) {
  std::string clean = CleanCharacters(GbkToUtf8(gbkName));
  // Trailing spaces and dots make names other programs mishandle; leading dots hide files.
  while (!clean.empty() && (clean.back() == ' ' || clean.back() == '.')) clean.pop_back();
  // A name made only of dots and spaces, such as "..", ends up empty.
  std::size_t first = clean.find_first_not_of(". ");
  clean = first == std::string::npos ? std::string() : clean.substr(first);

  if (clean.size() > kMaxNameBytes) {
    std::size_t dot = clean.rfind('.');
    // Only a last dot at most 16 bytes from the end counts as an extension. A 300-byte "….mp4"
    // keeps ".mp4" and has its stem cut to 250 − 4 = 246 bytes, 250 in all.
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
  const Text number = "(" + std::to_string(n) + ")";
  // The name with its number and the engine's ";" stays within 255 bytes on
  // disk: the part before the number gives way, the extension stays.
  std::string stem = GbkToUtf8(gbkPath.substr(nameStart, insertAt - nameStart));
  // rest is the UTF-8 size of the extension, the number and ";". For ".txt" and "(1)" that is 4 +
  // 3 + 1 = 8, so a 300-byte stem is cut to 247 bytes.
  const std::size_t rest = GbkToUtf8(gbkPath.substr(insertAt)).size() + number.size() + 1;
  // When rest alone reaches 255 bytes, the stem is left uncut.
  if (stem.size() + rest > 255 && rest < 255) {
    stem = CutUtf8(stem, 255 - rest);
    return Text(gbkPath.substr(0, nameStart)) + Utf8ToGbk(stem) + number + Text(gbkPath.substr(insertAt));
  }
  return Text(gbkPath.substr(0, insertAt)) + number + Text(gbkPath.substr(insertAt));
}

Text FirstNumberedName(std::string_view gbkPath, const std::function<bool(const Text&)>& take) {
  for (int n = 1; n <= kMaxNumberedName; ++n) {
    Text candidate = NumberedName(gbkPath, n);
    if (take(candidate)) return candidate;
  }
  return {};
}

Text FileNameFromAddress(std::string_view address) {
  // The query and fragment are dropped before the last "/" is looked for.
  std::string_view path = address.substr(0, address.find_first_of("?#"));
  std::size_t slash = path.rfind('/');
  std::string_view segment = slash == std::string_view::npos ? path : path.substr(slash + 1);
  Text name = MakeSafeFileName(PercentDecode(segment, true));
  return name.empty() ? "download" : name;
}

}  // namespace lumiq
