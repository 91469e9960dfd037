#pragma once
// Host, port and path of an address, as the direct client connects to them.
#include "text/Text.h"

namespace lumiq {

// The host, lower-cased; with `keepPort` any ":port" stays on it.
Text UrlHost(std::string_view address, bool keepPort = false);
// The port after the host's last ":", else 443 for https and 80 otherwise.
long UrlPort(std::string_view address);
// The path with any query, as sent in the request line; "/" when there is none.
Text UrlPath(std::string_view address);

}  // namespace lumiq
