#include "startup/WebAddressShell.h"

#include "text/TextSearch.h"

namespace lumiq {

bool IsWebAddress(std::string_view address) {
  Text lower = ToLowerAscii(address);
  for (std::string_view scheme : {"http://", "https://"}) {
    if (lower.size() > scheme.size() && lower.compare(0, scheme.size(), scheme) == 0) {
      // A host must follow, and no line break or space may be smuggled in.
      return address.find_first_of(" \r\n\t") == std::string_view::npos && address[scheme.size()] != '/';
    }
  }
  return false;
}

bool OpenWebAddress(Shell& shell, const Text& address) {
  if (!IsWebAddress(address)) return false;
  shell.Open(address);
  return true;
}

}  // namespace lumiq
