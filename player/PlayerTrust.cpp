/*
 * Joins the system bundle (empty when unreadable), a newline if it lacks one, and the extra PEM
 * into one file named by process id.
 */
#include "player/PlayerTrust.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace lumiq {

std::filesystem::path PlayerTrustFile(const std::string& extraPem, const std::filesystem::path& folder) {
  if (extraPem.empty()) return {};
  std::ifstream system("/etc/ssl/certs/ca-certificates.crt", std::ios::binary);
  std::string content(std::istreambuf_iterator<char>(system), {});
  if (!content.empty() && content.back() != '\n') content += '\n';
  content += extraPem;
  std::filesystem::path path = folder / ("lumiq-player-ca-" + std::to_string(getpid()) + ".pem");
  // O_NOFOLLOW fails on a symbolic link at the path; O_TRUNC clears a file that an earlier process
  // with the same id left.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return {};
  bool written = write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
  written = close(fd) == 0 && written;
  if (!written) {
    unlink(path.c_str());
    return {};
  }
  return path;
}

}  // namespace lumiq
