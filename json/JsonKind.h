#pragma once

namespace lumiq {

// What a member holds; ResetAs takes the same codes.
enum class JsonKind { Missing = 0, Boolean = 1, Number = 2, Object = 4, Array = 5, String = 6, Other = -1 };

}  // namespace lumiq
