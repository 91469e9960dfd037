#pragma once
// Numbers printed as JavaScript prints them: 3 -> "3", 2.5 -> "2.5", 1e21 -> "1e+21".
#include <string>

namespace lumiq {

std::string JsNumberToString(double value);

}  // namespace lumiq
