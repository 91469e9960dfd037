#pragma once
#include "text/Text.h"

namespace lumiq {

// Undoes "%XX" escapes byte by byte ("+" stays "+"); with `fromUtf8` the
// decoded bytes are read as UTF-8 and converted to GBK.
Text PercentDecode(std::string_view text, bool fromUtf8 = false);

}  // namespace lumiq
