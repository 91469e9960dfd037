#pragma once
// Debian's pyftpdlib serving a folder on 127.0.0.1 with a free port, with one user.
#include <sys/types.h>

#include <string>

namespace lumiq::test {

class FtpServer final {
 public:
  FtpServer(const std::string& folder, const std::string& user, const std::string& password);
  ~FtpServer();
  FtpServer(const FtpServer&) = delete;
  FtpServer& operator=(const FtpServer&) = delete;

  bool Running() const { return port_ > 0; }
  std::string Url(const std::string& path) const { return "ftp://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace lumiq::test
