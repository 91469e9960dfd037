#include "startup/WebAddressShell.h"

#include "net/UrlParts.h"

namespace lumiq {

bool IsWebAddress(std::string_view address) {
  const ParsedUrl url = ParseUrl(address);
  // A host must follow, and no line break or space may be smuggled in.
  return url.IsWeb() && !url.rest.empty() && url.rest[0] != '/' &&
         address.find_first_of(" \r\n\t") == std::string_view::npos;
}

bool OpenWebAddress(Shell& shell, const Text& address) {
  if (!IsWebAddress(address)) return false;
  shell.Open(address);
  return true;
}

}  // namespace lumiq
