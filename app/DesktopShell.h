#pragma once
// The shell's "open" on this desktop: the user's browser for a web address.
#include "startup/WebAddressShell.h"

namespace lumiq {

class DesktopShell final : public Shell {
 public:
  void Open(const Text& address) override;
};

}  // namespace lumiq
