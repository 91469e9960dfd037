#pragma once
// The shell's "open" for addresses that come from the announcement page, a
// remote page: only http and https addresses are handed on. A file: address,
// a path to a program or a .desktop file is ignored silently.
#include "text/Text.h"

namespace lumiq {

class Shell {
 public:
  virtual ~Shell() = default;
  virtual void Open(const Text& address) = 0;  // GBK
};

bool IsWebAddress(std::string_view address);

// Hands `address` to the shell when it is a web address; false otherwise.
bool OpenWebAddress(Shell& shell, const Text& address);

}  // namespace lumiq
