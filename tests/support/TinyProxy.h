#pragma once
// Debian's tinyproxy, started on 127.0.0.1 with a free port as a real
// forward proxy that demands Basic credentials.
#include <sys/types.h>

#include <string>

namespace lumiq::test {

class TinyProxy final {
 public:
  TinyProxy(const std::string& user, const std::string& password);
  ~TinyProxy();
  TinyProxy(const TinyProxy&) = delete;
  TinyProxy& operator=(const TinyProxy&) = delete;

  bool Running() const { return pid_ > 0 && port_ > 0; }
  std::string Address() const;  // "127.0.0.1:port"

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string folder_;
};

}  // namespace lumiq::test
