/*
 * Runs tinyproxy as a child process from a config written into a fresh temp folder, listening on a
 * free loopback port, with Basic auth when a user is given. The destructor sends SIGTERM, reaps
 * the child and removes the folder.
 */
#include "tests/support/TinyProxy.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/FreePort.h"

namespace lumiq::test {

TinyProxy::TinyProxy(const std::string& user, const std::string& password) {
  char pattern[] = "/tmp/lumiq-tinyproxy.XXXXXX";
  // Without the folder nothing starts and Running stays false.
  if (!mkdtemp(pattern)) return;
  folder_ = pattern;
  int port = FreePort();
  std::string config = folder_ + "/tinyproxy.conf";
  {
    std::ofstream out(config);
    out << "Port " << port << "\nListen 127.0.0.1\nTimeout 30\nMaxClients 32\nAllow 127.0.0.1\n"
        << "LogLevel Critical\nLogFile \"" << folder_ << "/log\"\nDisableViaHeader Yes\n";
    if (!user.empty()) out << "BasicAuth " << user << " " << password << "\n";
    if (geteuid() == 0) out << "User nobody\nGroup nogroup\n";
  }
  pid_ = fork();
  if (pid_ == 0) {
    // -d keeps tinyproxy in the foreground, so pid_ is the proxy itself and SIGTERM and waitpid
    // reach it. If exec fails, the child leaves via _exit.
    execl("/usr/bin/tinyproxy", "tinyproxy", "-d", "-c", config.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // port_ stays 0 unless the port comes up.
  if (WaitForPort(port)) port_ = port;
}

TinyProxy::~TinyProxy() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  if (!folder_.empty()) std::filesystem::remove_all(folder_);
}

std::string TinyProxy::Address() const { return "127.0.0.1:" + std::to_string(port_); }

}  // namespace lumiq::test
