#pragma once
// Holds a document's variables and evaluates member-access expressions on
// them, giving the results a script engine gives: a value, undefined (a
// missing member), or an error (a member of undefined or null, an unknown
// variable, a text that is not an access expression). Expressions arrive as
// GBK texts; values are held in UTF-8.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "json/JsonValue.h"

namespace lumiq {

struct Evaluation {
  enum class State { Error, Undefined, Value } state = State::Error;
  JsonValue* value = nullptr;  // set for Value only

  bool IsValue() const { return state == State::Value; }
};

class MemberPathEvaluator final {
 public:
  // "var name = value".
  void Declare(const std::string& name, JsonValue value);

  Evaluation Evaluate(std::string_view gbkExpression);

  // "expression = value"; nullopt stands for undefined and removes the member.
  // False where a script would raise an error. Assigning to a member of a
  // number, text or boolean is silently ignored, as in script.
  bool Assign(std::string_view gbkExpression, std::optional<JsonValue> value);

 private:
  std::map<std::string, JsonValue> variables_;
};

}  // namespace lumiq
