#include "text/CharsetConvert.h"

#include "text/CharsetCodec.h"
#include "text/TextSearch.h"

namespace lumiq {
namespace {

std::string Convert(std::string_view bytes, std::string_view from, std::string_view to) {
  return TranscodeCharset(bytes, from, to).value_or(std::string());
}

// Texts end at their first NUL.
std::string_view UpToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

}  // namespace

ByteSet CharsetConvert(const ByteSet& data, Text* fromCharset, Text* toCharset,
                       std::optional<long> skipBytes) {
  Text from = fromCharset ? *fromCharset : Text();
  Text to = toCharset ? *toCharset : Text();
  if (from.empty()) from = "UTF-8";
  if (to.empty()) to = "GBK";
  if (fromCharset) *fromCharset = from;
  if (toCharset) *toCharset = to;
  if (data.empty()) return {};

  std::string_view input(reinterpret_cast<const char*>(data.data()), data.size());
  // A leading byte-order mark is dropped when reading UTF-8, as a text stream does.
  Text fromLower = ToLowerAscii(from);
  if ((fromLower == "utf-8" || fromLower == "utf8") && input.starts_with("\xEF\xBB\xBF"))
    input.remove_prefix(3);
  std::string converted = Convert(input, from, to);
  std::size_t skip = skipBytes && *skipBytes > 0 ? static_cast<std::size_t>(*skipBytes) : 0;
  if (skip >= converted.size()) return {};
  return ByteSet(converted.begin() + static_cast<std::ptrdiff_t>(skip), converted.end());
}

Text Utf8ToGbk(std::string_view utf8) { return Convert(UpToNul(utf8), "UTF-8", "GBK"); }

std::string GbkToUtf8(std::string_view gbk) { return Convert(UpToNul(gbk), "GBK", "UTF-8"); }

}  // namespace lumiq
