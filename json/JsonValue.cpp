/*
 * Reads JSON into nlohmann::ordered_json values and writes them back as script would print them.
 * Parsing runs through a SAX builder that caps nesting depth and turns every error into a false
 * return, so parse failures come back as nullopt rather than exceptions. Text the strict pass
 * refuses gets one more try after RewriteLenientValues, and RestoreInfinities then restores the
 * infinities that pass carried as strings. Write and WriteString form the stringifier, and the
 * text and number conversions follow a script engine's loose typing.
 */
#include "json/JsonValue.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "json/JsNumber.h"
#include "json/LenientJson.h"

namespace lumiq {
namespace {

// Script engines refuse deeper nesting too; the bound also keeps the
// recursive writer below far from the end of the stack.
constexpr int kMaxDepth = 512;

// The document's builder, refusing nesting beyond kMaxDepth and never throwing.
class DepthLimitedBuilder final {
 public:
  // The false argument turns off exceptions in the wrapped builder.
  explicit DepthLimitedBuilder(JsonValue& root) : builder_(root, false) {}

  bool null() { return builder_.null(); }
  bool boolean(bool value) { return builder_.boolean(value); }
  bool number_integer(JsonValue::number_integer_t value) { return builder_.number_integer(value); }
  bool number_unsigned(JsonValue::number_unsigned_t value) { return builder_.number_unsigned(value); }
  bool number_float(JsonValue::number_float_t value, const std::string& text) {
    return builder_.number_float(value, text);
  }
  bool string(std::string& value) { return builder_.string(value); }
  bool binary(JsonValue::binary_t& value) { return builder_.binary(value); }
  // depth_ rises before the check, so the 513th nested object or array is refused and sax_parse
  // returns false. The end methods lower it again.
  bool start_object(std::size_t size) { return ++depth_ <= kMaxDepth && builder_.start_object(size); }
  bool key(std::string& value) { return builder_.key(value); }
  bool end_object() {
    --depth_;
    return builder_.end_object();
  }
  bool start_array(std::size_t size) { return ++depth_ <= kMaxDepth && builder_.start_array(size); }
  bool end_array() {
    --depth_;
    return builder_.end_array();
  }
  // Returning false ends the parse quietly instead of throwing.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  nlohmann::detail::json_sax_dom_parser<JsonValue> builder_;
  int depth_ = 0;
};

// Strict JSON only; nullopt for anything else.
std::optional<JsonValue> ParseStrict(std::string_view text) {
  JsonValue value;
  DepthLimitedBuilder builder(value);
  if (!JsonValue::sax_parse(text.begin(), text.end(), &builder)) return std::nullopt;
  return value;
}

void WriteString(const std::string& text, std::string& out) {
  out += '"';
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", c);
          out += escape;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

void Write(const JsonValue& value, std::string& out) {
  switch (value.type()) {
    case JsonValue::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, member] : value.items()) {
        if (!first) out += ',';
        first = false;
        WriteString(key, out);
        out += ':';
        Write(member, out);
      }
      out += '}';
      break;
    }
    case JsonValue::value_t::array: {
      out += '[';
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (i) out += ',';
        Write(value[i], out);
      }
      out += ']';
      break;
    }
    case JsonValue::value_t::string:
      WriteString(value.get_ref<const std::string&>(), out);
      break;
    case JsonValue::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      break;
    case JsonValue::value_t::number_integer:
    case JsonValue::value_t::number_unsigned:
    case JsonValue::value_t::number_float: {
      double number = value.get<double>();
      // Infinities and NaN print as null, as JSON.stringify does.
      out += std::isfinite(number) ? JsNumberToString(number) : "null";
      break;
    }
    // Null and the remaining kinds print as null.
    default:
      out += "null";
      break;
  }
}

double StringAsNumber(const std::string& text) {
  std::size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return 0;  // an empty or blank string counts as 0
  std::size_t end = text.find_last_not_of(" \t\r\n") + 1;
  std::string trimmed = text.substr(begin, end - begin);
  char* stop = nullptr;
  double number = std::strtod(trimmed.c_str(), &stop);
  // The whole trimmed text must be a number: "12px" gives 0, and " 2.5 " gives 2.5.
  if (stop != trimmed.c_str() + trimmed.size() || !std::isfinite(number)) return 0;
  return number;
}

}  // namespace

JsonValue JsonNumber(double value) {
  // The bound stays below 2^53, so the conversion to int64 is exact. For example, 3.0 becomes the
  // integer 3, while 2.5 and 1e16 stay doubles.
  if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 9.0e15) {
    return static_cast<std::int64_t>(value);
  }
  return value;
}

std::optional<JsonValue> ParseJsonValue(std::string_view utf8) {
  // Most answers are strict JSON: they are read in one pass. Only a text the
  // strict parser refuses is searched for the values a script reads anyway.
  if (std::optional<JsonValue> value = ParseStrict(utf8)) return value;
  std::optional<std::string> rewritten = RewriteLenientValues(utf8);
  // The rewrite gives nullopt when it found nothing to change, so such text stays refused.
  if (!rewritten) return std::nullopt;
  std::optional<JsonValue> value = ParseStrict(*rewritten);
  // Only rewritten text can hold the infinity marker strings, so only its result is searched for
  // them.
  if (value) RestoreInfinities(*value);
  return value;
}

std::string StringifyJsonValue(const JsonValue& value) {
  std::string out;
  Write(value, out);
  return out;
}

std::string JsonValueAsText(const JsonValue& value) {
  switch (value.type()) {
    case JsonValue::value_t::string:
      return value.get<std::string>();
    case JsonValue::value_t::null:
      return {};
    case JsonValue::value_t::boolean:
      return value.get<bool>() ? "true" : "false";
    case JsonValue::value_t::number_integer:
    case JsonValue::value_t::number_unsigned:
    case JsonValue::value_t::number_float:
      return JsNumberToString(value.get<double>());
    default:
      return StringifyJsonValue(value);
  }
}

double JsonValueAsNumber(const JsonValue& value) {
  // Signed, unsigned and floating values all read as double.
  if (value.is_number()) return value.get<double>();
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_string()) return StringAsNumber(value.get_ref<const std::string&>());
  return 0;
}

}  // namespace lumiq
