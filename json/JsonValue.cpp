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

bool NestsTooDeep(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxDepth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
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
      out += std::isfinite(number) ? JsNumberToString(number) : "null";
      break;
    }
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
  if (stop != trimmed.c_str() + trimmed.size() || !std::isfinite(number)) return 0;
  return number;
}

}  // namespace

JsonValue JsonNumber(double value) {
  if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 9.0e15) {
    return static_cast<std::int64_t>(value);
  }
  return value;
}

std::optional<JsonValue> ParseJsonValue(std::string_view utf8) {
  if (NestsTooDeep(utf8)) return std::nullopt;
  std::optional<std::string> rewritten = RewriteLenientValues(utf8);
  std::string_view text = rewritten ? std::string_view(*rewritten) : utf8;
  JsonValue value = JsonValue::parse(text.begin(), text.end(), nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  if (rewritten) RestoreInfinities(value);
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
  if (value.is_number()) return value.get<double>();
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_string()) return StringAsNumber(value.get_ref<const std::string&>());
  return 0;
}

}  // namespace lumiq
