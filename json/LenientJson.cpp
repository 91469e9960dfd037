#include "json/LenientJson.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace lumiq {
namespace {

// Strings that stand for an infinity until RestoreInfinities; a site's text
// cannot hold them, since a NUL in a string must be escaped in JSON.
constexpr std::string_view kPlusInfinity = "\\u0000lumiq:+Infinity";
constexpr std::string_view kMinusInfinity = "\\u0000lumiq:-Infinity";
const std::string kPlusInfinityValue = std::string(1, '\0') + "lumiq:+Infinity";
const std::string kMinusInfinityValue = std::string(1, '\0') + "lumiq:-Infinity";

int HexValue(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return -1;
  int value = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    char c = text[i];
    int digit = c >= '0' && c <= '9'   ? c - '0'
                : c >= 'a' && c <= 'f' ? c - 'a' + 10
                : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                       : -1;
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

bool IsNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

class Rewriter final {
 public:
  explicit Rewriter(std::string_view text) : text_(text) {}

  std::optional<std::string> Run() {
    bool inString = false;
    for (std::size_t i = 0; i < text_.size();) {
      char c = text_[i];
      if (inString) {
        if (c == '"') inString = false;
        if (c == '\\' && i + 1 < text_.size() && text_[i + 1] == 'u') {
          i = Escape(i);
          continue;
        }
        i += c == '\\' ? 2 : 1;
      } else if (c == '"') {
        inString = true;
        ++i;
      } else if (c == '-' || (c >= '0' && c <= '9')) {
        i = Number(i);
      } else {
        ++i;
      }
    }
    if (!changed_) return std::nullopt;
    out_.append(text_.substr(copied_));
    return std::move(out_);
  }

 private:
  // A "\uXXXX" at `at`: a lone surrogate becomes U+FFFD. Returns where to go on.
  std::size_t Escape(std::size_t at) {
    int code = HexValue(text_, at + 2);
    if (code < 0xD800 || code > 0xDFFF) return at + 2;
    if (code <= 0xDBFF && text_.substr(at + 6, 2) == "\\u") {
      int low = HexValue(text_, at + 8);
      if (low >= 0xDC00 && low <= 0xDFFF) return at + 12;  // a pair: one character
    }
    Replace(at, 6, "\\uFFFD");
    return at + 6;
  }

  // A number token at `at`: one beyond range becomes a marked string.
  std::size_t Number(std::size_t at) {
    std::size_t end = at;
    bool exponent = false;
    for (; end < text_.size() && IsNumberChar(text_[end]); ++end)
      exponent |= text_[end] == 'e' || text_[end] == 'E';
    // Without an exponent only a number of more than 300 digits can pass the range of a double.
    if (!exponent && end - at <= 300) return end;
    std::string token(text_.substr(at, end - at));
    double value = std::strtod(token.c_str(), nullptr);
    if (std::isinf(value)) {
      out_.append(text_.substr(copied_, at - copied_));
      out_ += '"';
      out_.append(value > 0 ? kPlusInfinity : kMinusInfinity);
      out_ += '"';
      copied_ = end;
      changed_ = true;
    }
    return end;
  }

  void Replace(std::size_t at, std::size_t length, std::string_view with) {
    out_.append(text_.substr(copied_, at - copied_));
    out_.append(with);
    copied_ = at + length;
    changed_ = true;
  }

  std::string_view text_;
  std::string out_;
  std::size_t copied_ = 0;
  bool changed_ = false;
};

}  // namespace

std::optional<std::string> RewriteLenientValues(std::string_view utf8) { return Rewriter(utf8).Run(); }

void RestoreInfinities(JsonValue& value) {
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    if (text == kPlusInfinityValue)
      value = std::numeric_limits<double>::infinity();
    else if (text == kMinusInfinityValue)
      value = -std::numeric_limits<double>::infinity();
    return;
  }
  if (value.is_structured()) {
    for (auto& member : value) RestoreInfinities(member);
  }
}

}  // namespace lumiq
