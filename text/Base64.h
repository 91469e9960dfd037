#pragma once
#include "text/Text.h"

namespace lumiq {

// Standard Base64 with "=" padding and no line breaks.
Text Base64Encode(const ByteSet& bytes);

}  // namespace lumiq
