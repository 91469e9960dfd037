#include "json/MemberPathEvaluator.h"

#include "json/AccessPath.h"
#include "text/CharsetConvert.h"

namespace lumiq {
namespace {

// Writes beyond this many elements past an array's end are refused: a script
// array would be sparse, ours would be filled with nulls.
constexpr std::size_t kMaxArrayGrowth = 1u << 16;

// The member `key` of `container`, or undefined.
Evaluation Member(JsonValue& container, const std::string& key) {
  if (container.is_object()) {
    auto found = container.find(key);
    if (found == container.end()) return {Evaluation::State::Undefined};
    return {Evaluation::State::Value, &*found};
  }
  if (container.is_array()) {
    std::optional<std::size_t> index = ArrayIndexOf(key);
    if (!index || *index >= container.size()) return {Evaluation::State::Undefined};
    return {Evaluation::State::Value, &container[*index]};
  }
  return {Evaluation::State::Undefined};
}

// The expression read as UTF-8; an expression of ASCII only (every path the
// program itself writes) is read where it is, without a conversion.
std::optional<AccessPath> ParseGbkExpression(std::string_view gbkExpression) {
  for (char c : gbkExpression) {
    if (c <= 0) return ParseAccessPath(GbkToUtf8(gbkExpression));  // a NUL, or a byte of 0x80 or above
  }
  return ParseAccessPath(gbkExpression);
}

}  // namespace

void MemberPathEvaluator::Declare(const std::string& name, JsonValue value) {
  variables_[name] = std::move(value);
}

Evaluation MemberPathEvaluator::Evaluate(std::string_view gbkExpression) {
  std::optional<AccessPath> path = ParseGbkExpression(gbkExpression);
  if (!path) return {};
  auto variable = variables_.find(path->root);
  if (variable == variables_.end()) return {};
  Evaluation current{Evaluation::State::Value, &variable->second};
  for (const std::string& key : path->keys) {
    if (!current.IsValue() || current.value->is_null()) return {};
    current = Member(*current.value, key);
  }
  return current;
}

bool MemberPathEvaluator::Assign(std::string_view gbkExpression, std::optional<JsonValue> value) {
  std::optional<AccessPath> path = ParseGbkExpression(gbkExpression);
  if (!path) return false;
  auto variable = variables_.find(path->root);
  if (path->keys.empty()) {
    if (!value) value = JsonValue();  // an undefined variable reads as null
    variables_[path->root] = std::move(*value);
    return true;
  }
  if (variable == variables_.end()) return false;

  JsonValue* parent = &variable->second;
  for (std::size_t i = 0; i + 1 < path->keys.size(); ++i) {
    if (parent->is_null()) return false;
    Evaluation next = Member(*parent, path->keys[i]);
    if (!next.IsValue()) return false;
    parent = next.value;
  }
  const std::string& key = path->keys.back();
  if (parent->is_null()) return false;

  if (parent->is_object()) {
    if (value)
      (*parent)[key] = std::move(*value);
    else
      parent->erase(key);
  } else if (parent->is_array()) {
    std::optional<std::size_t> index = ArrayIndexOf(key);
    if (!index) return true;  // a named property of an array is not part of its JSON
    if (*index >= parent->size() + kMaxArrayGrowth) return false;
    if (*index >= parent->size()) parent->get_ref<JsonValue::array_t&>().resize(*index + 1);
    (*parent)[*index] = value ? std::move(*value) : JsonValue();
  }
  return true;
}

}  // namespace lumiq
