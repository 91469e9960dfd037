/*
 * Runs pyftpdlib as a child process on a free loopback port with one user, waits until it accepts
 * connections, and terminates and reaps it on destruction.
 */
#include "tests/support/FtpServer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/FreePort.h"

namespace lumiq::test {

FtpServer::FtpServer(const std::string& folder, const std::string& user, const std::string& password) {
  int port = FreePort();
  std::string portText = std::to_string(port);  // nothing may allocate between fork and exec
  pid_ = fork();
  if (pid_ == 0) {
    execl("/usr/bin/python3", "python3", "-m", "pyftpdlib", "-i", "127.0.0.1", "-p", portText.c_str(), "-d",
          folder.c_str(), "-u", user.c_str(), "-P", password.c_str(), static_cast<char*>(nullptr));
    // Reached only if exec fails; _exit ends the child without running the parent's destructors.
    _exit(127);
  }
  // If the server never comes up, port_ stays 0 and Running reports false.
  if (WaitForPort(port)) port_ = port;
}

FtpServer::~FtpServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

}  // namespace lumiq::test
