/*
 * Wraps one POSIX file descriptor for a task's file. Each failing call stores errno through
 * Failed, and LastError hands it to callers to choose a TaskEnding.
 */
#include "download/TaskFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace lumiq {

TaskFile::~TaskFile() { Close(); }

bool TaskFile::Failed() {
  error_ = errno;
  return false;
}

bool TaskFile::CreateExclusive(std::string_view gbkPath) {
  Close();
  // O_EXCL makes open fail with EEXIST when the name exists, so an existing file is never opened
  // for writing.
  fd_ = open(PathFromText(gbkPath).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  return fd_ >= 0 || Failed();
}

bool TaskFile::WriteAt(std::int64_t offset, const char* data, std::size_t size) {
  while (size > 0) {
    // pwrite leaves the file offset alone, so ranges can be written at any offset. After a short
    // write the loop writes the rest, and EINTR is retried.
    ssize_t written = pwrite(fd_, data, size, static_cast<off_t>(offset));
    if (written < 0) {
      if (errno == EINTR) continue;
      return Failed();
    }
    data += written;
    size -= static_cast<std::size_t>(written);
    offset += written;
  }
  return true;
}

bool TaskFile::Truncate() { return ftruncate(fd_, 0) == 0 || Failed(); }

bool TaskFile::SyncAndClose() {
  if (fd_ < 0) return false;
  // close is attempted even when fsync fails; when both fail, error_ keeps close's errno.
  bool synced = fsync(fd_) == 0 || Failed();
  bool closed = close(fd_) == 0 || Failed();
  fd_ = -1;
  return synced && closed;
}

void TaskFile::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool RenameNoReplace(std::string_view gbkFrom, std::string_view gbkTo) {
  std::filesystem::path from = PathFromText(gbkFrom);
  std::filesystem::path to = PathFromText(gbkTo);
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // Only these errors mean the rename flag itself is unsupported; any other failure, such as
  // EEXIST, is the answer.
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
  // link fails with EEXIST when the target exists, which gives the no-replace check and the new
  // name in one step.
  if (link(from.c_str(), to.c_str()) == 0) {
    unlink(from.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK) return false;
  // No hard links here either (FAT, some user-space file systems).
  struct stat info;
  if (lstat(to.c_str(), &info) == 0 || errno != ENOENT) return false;
  return rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace lumiq
