/*
 * Splits a member-access expression into its root identifier and a list of member names, reading
 * left to right with a cursor that skips spaces and tabs before each token. Dot members, bracketed
 * quoted keys and bracketed decimal numbers all become plain strings in AccessPath::keys, with
 * numbers in canonical decimal text. A lookup can then treat every step as a name and ask
 * ArrayIndexOf whether it also names an array slot. Any unexpected character fails the whole
 * parse.
 */
#include "json/AccessPath.h"

#include <charconv>

#include "text/Utf8.h"

namespace lumiq {
namespace {

// Any byte of 0x80 or above counts, so every byte of a multi-byte UTF-8 character is accepted
// without decoding it.
bool IsIdentifierStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool IsIdentifierPart(char c) { return IsIdentifierStart(c) || (c >= '0' && c <= '9'); }

class Reader final {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool AtEnd() {
    SkipBlanks();
    return at_ == text_.size();
  }
  bool Take(char c) {
    SkipBlanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  // Empty when there is none.
  std::string_view Identifier() {
    SkipBlanks();
    if (at_ >= text_.size() || !IsIdentifierStart(text_[at_])) return {};
    std::size_t begin = at_;
    while (at_ < text_.size() && IsIdentifierPart(text_[at_])) ++at_;
    return text_.substr(begin, at_ - begin);
  }
  // A decimal number as a member name: an integer gives its canonical text.
  std::optional<std::string> Number() {
    SkipBlanks();
    std::size_t begin = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    std::size_t digitsBegin = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    // A lone '-' or a missing digit, as in "[-]" or "[x]", is not a number.
    if (at_ == digitsBegin) return std::nullopt;
    std::string_view literal = text_.substr(begin, at_ - begin);
    // Digits without a leading zero are their own canonical text.
    if (literal.front() == '-' || literal.front() != '0' || literal.size() == 1) return std::string(literal);
    // Only unsigned literals with a leading zero reach here: "007" parses to 7 and comes back as
    // "7". A literal too large for size_t keeps its text, and a signed one keeps its text as
    // written, so "-0" stays "-0".
    std::size_t value = 0;
    auto [end, error] = std::from_chars(literal.data(), literal.data() + literal.size(), value);
    if (error != std::errc()) return std::string(literal);
    return std::to_string(value);
  }
  // A quoted key with the usual escapes.
  std::optional<std::string> Quoted() {
    SkipBlanks();
    // Either quote character may open the key, and only the same one closes it, so 'a"b' holds a
    // double quote.
    if (at_ >= text_.size() || (text_[at_] != '"' && text_[at_] != '\'')) return std::nullopt;
    char quote = text_[at_++];
    std::string key;
    while (at_ < text_.size() && text_[at_] != quote) {
      char c = text_[at_++];
      if (c != '\\') {
        key += c;
        continue;
      }
      if (at_ >= text_.size()) return std::nullopt;
      char escaped = text_[at_++];
      switch (escaped) {
        case 'n':
          key += '\n';
          break;
        case 't':
          key += '\t';
          break;
        case 'r':
          key += '\r';
          break;
        case 'b':
          key += '\b';
          break;
        case 'f':
          key += '\f';
          break;
        case 'u': {
          if (!AppendUnicodeEscape(key)) return std::nullopt;
          break;
        }
        // Any other escaped character stands for itself: a backslash pair gives one backslash, and
        // an escaped quote gives the quote.
        default:
          key += escaped;
      }
    }
    if (at_ >= text_.size()) return std::nullopt;
    ++at_;
    return key;
  }

 private:
  void SkipBlanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t')) ++at_;
  }
  bool AppendUnicodeEscape(std::string& key) {
    // Exactly four hex digits must follow; the end check catches from_chars stopping early, as on
    // "12g4".
    if (text_.size() - at_ < 4) return false;
    unsigned code = 0;
    auto [end, error] = std::from_chars(text_.data() + at_, text_.data() + at_ + 4, code, 16);
    if (error != std::errc() || end != text_.data() + at_ + 4) return false;
    at_ += 4;
    AppendUtf8(code, key);  // a lone surrogate is written as U+FFFD
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<AccessPath> ParseAccessPath(std::string_view utf8Expression) {
  Reader reader(utf8Expression);
  AccessPath path;
  path.keys.reserve(4);
  // Example: "da.items[3]['name']" gives root "da" and keys items, 3, name. "da.items[1.5]" fails
  // because ']' does not follow the 1.
  std::string_view root = reader.Identifier();
  if (root.empty()) return std::nullopt;
  path.root = root;
  while (!reader.AtEnd()) {
    if (reader.Take('.')) {
      std::string_view name = reader.Identifier();
      if (name.empty()) return std::nullopt;
      path.keys.emplace_back(name);
    } else if (reader.Take('[')) {
      if (std::optional<std::string> key = reader.Quoted()) {
        path.keys.push_back(std::move(*key));
      } else if (std::optional<std::string> number = reader.Number()) {
        path.keys.push_back(std::move(*number));
      } else {
        return std::nullopt;
      }
      if (!reader.Take(']')) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  return path;
}

std::optional<std::size_t> ArrayIndexOf(const std::string& key) {
  // A leading zero is refused, and from_chars accepts no sign, so "01" and "-1" stay member names
  // rather than slots. Fifteen digits at most keeps the value well inside size_t.
  if (key.empty() || key.size() > 15 || (key.size() > 1 && key[0] == '0')) return std::nullopt;
  std::size_t index = 0;
  auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), index);
  if (error != std::errc() || end != key.data() + key.size()) return std::nullopt;
  return index;
}

}  // namespace lumiq
