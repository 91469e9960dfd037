#pragma once
// Names that come from the site or from the user, made fit to be one file or
// folder name: no separators or control characters, no leading ".", never
// "." or "..", and short enough on disk (UTF-8) to take a "(99)" and a ";"
// within 255 bytes, the extension kept and no character cut in half.
#include <functional>

#include "text/Text.h"

namespace lumiq {

// The longest safe name on disk (UTF-8): 255 bytes, less room for "(99)" and ";".
inline constexpr std::size_t kMaxSafeNameBytes = 255 - 5;

// The numbers a name may take when it is taken: "(1)" to "(99)".
inline constexpr int kMaxNumberedName = 99;

// Empty when nothing of the name is left.
Text MakeSafeFileName(std::string_view gbkName);

// Only the characters of MakeSafeFileName: separators made "_", control and
// invisible format characters dropped; nothing trimmed or cut.
Text CleanNameCharacters(std::string_view gbkName);

// "name(n).ext": n inserted before the first dot of the file-name part of a
// path (after its last "/"), or at its end when it has no dot.
Text NumberedName(std::string_view gbkPath, int n);

// The first of NumberedName(path, 1) … NumberedName(path, 99) that `take`
// accepts (it is free, or it could be claimed); empty when none is.
Text FirstNumberedName(std::string_view gbkPath, const std::function<bool(const Text&)>& take);

// The last path segment of an address, percent-decoded and made safe;
// "download" when nothing usable is left.
Text FileNameFromAddress(std::string_view address);

}  // namespace lumiq
