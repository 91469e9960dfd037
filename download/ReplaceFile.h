#pragma once
// Writing a whole file so that it is either replaced completely or left as it
// was: the bytes go to a new file beside it, which is flushed and then
// renamed over the old one.
#include "text/Text.h"

namespace lumiq {

// False, and the file as it was, when anything fails.
bool ReplaceFileContent(std::string_view gbkPath, const ByteSet& content);

}  // namespace lumiq
