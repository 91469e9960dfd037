#pragma once
// How an operation joins the variable name and a member path into one
// expression: "dot" always puts a "." between them; "dot or bracket" puts
// nothing before a path that starts with "["; the "optional" forms give the
// bare name for an empty path.
#include "text/Text.h"

namespace lumiq {

inline Text JoinDot(std::string_view name, std::string_view path) { return Text(name) + "." + Text(path); }

inline Text JoinDotOrBracket(std::string_view name, std::string_view path) {
  if (!path.empty() && path.front() == '[') return Text(name) + Text(path);
  return JoinDot(name, path);
}

inline Text JoinOptionalDot(std::string_view name, std::string_view path) {
  return path.empty() ? Text(name) : JoinDot(name, path);
}

inline Text JoinOptionalDotOrBracket(std::string_view name, std::string_view path) {
  return path.empty() ? Text(name) : JoinDotOrBracket(name, path);
}

inline Text JoinIndex(std::string_view target, long index) {
  return Text(target) + "[" + std::to_string(index) + "]";
}

}  // namespace lumiq
