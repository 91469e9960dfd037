#include "download/ReplaceFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "text/FilePath.h"

namespace lumiq {
namespace {

bool WriteAll(int fd, const ByteSet& content) {
  const std::uint8_t* data = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    ssize_t written = write(fd, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

bool ReplaceFileContent(std::string_view gbkPath, const ByteSet& content) {
  const std::filesystem::path targetPath = PathFromText(gbkPath);
  const std::string target = targetPath.string();
  // A short name of its own beside the file: the file's name may already be
  // as long as a name can be.
  std::string temporary = (targetPath.parent_path() / ".lumiq-XXXXXX").string();
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  fchmod(fd, 0644);
  bool written = WriteAll(fd, content) && fsync(fd) == 0;
  written = close(fd) == 0 && written;
  if (written && rename(temporary.c_str(), target.c_str()) == 0) return true;
  unlink(temporary.c_str());
  return false;
}

}  // namespace lumiq
