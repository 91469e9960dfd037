#pragma once
// Spaces in GBK texts: the half-width space and the full-width space A1 A1.
// Tabs, CR and LF are not spaces.
#include "text/Text.h"

namespace lumiq {

Text Trim(std::string_view text);
Text RemoveSpaces(std::string_view text);

}  // namespace lumiq
