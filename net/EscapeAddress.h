#pragma once
// Addresses as a person or a site writes them, made fit for the wire: curl
// refuses an address with a raw space, and a lesson name in a path may hold one.
#include "text/Text.h"

namespace lumiq {

// Percent-encodes spaces, control characters and every byte of a non-ASCII
// character (the escapes of its UTF-8 bytes); escapes already there and every
// other character stay as they are.
Text EscapeAddress(std::string_view gbkAddress);

}  // namespace lumiq
