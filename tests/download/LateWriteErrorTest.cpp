// A write error that shows only when the file is flushed (as on a network or
// user-space file system) ends the task as failed, never as a complete file;
// a full disk ends it as a local fault. This program's own fsync and pwrite
// stand in for the file system's: fsync fails for files whose name holds
// "late-error", pwrite with ENOSPC for files whose name holds "disk-full",
// pwrite with errno N for "write-errno-N", and open with errno N for
// "create-errno-N".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "download/DownloadManager.h"
#include "tests/download/WaitForEnd.h"
#include "tests/support/FileServer.h"
#include "tests/support/TempDir.h"

namespace {

std::string NameOfFd(int fd) {
  char link[64];
  char target[PATH_MAX] = {};
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t length = readlink(link, target, sizeof target - 1);
  return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

bool FileNameHolds(int fd, const char* mark) { return NameOfFd(fd).find(mark) != std::string::npos; }

// The errno a name asks for with `mark` followed by a number; 0 when it holds no mark.
int ErrnoMarked(const std::string& name, const char* mark) {
  std::size_t at = name.find(mark);
  return at == std::string::npos ? 0 : std::atoi(name.c_str() + at + std::strlen(mark));
}

}  // namespace

extern "C" int fsync(int fd) {
  if (FileNameHolds(fd, "late-error")) {
    errno = EIO;
    return -1;
  }
  return static_cast<int>(syscall(SYS_fsync, fd));
}

extern "C" ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
  if (FileNameHolds(fd, "disk-full")) {
    errno = ENOSPC;
    return -1;
  }
  if (int error = ErrnoMarked(NameOfFd(fd), "write-errno-")) {
    errno = error;
    return -1;
  }
  return syscall(SYS_pwrite64, fd, data, size, offset);
}

extern "C" int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & (O_CREAT | O_TMPFILE)) != 0) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  if (int error = ErrnoMarked(path, "create-errno-")) {
    errno = error;
    return -1;
  }
  return static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
}

namespace lumiq {
namespace {

using test::WaitForEnd;

TEST(LateWriteError, AFailedFlushEndsTheTaskFailed) {
  test::FileServer server(test::PatternContent(80000));
  test::TempDir folder;
  DownloadEngine engine;
  DownloadManager manager(engine, folder.Path(), nullptr, {1000, 20, 0});

  ASSERT_TRUE(manager.AddDownload(server.Url(), folder / "late-error.mp3"));
  const DownloadProgress progress = WaitForEnd(manager);
  EXPECT_EQ(progress.state, DownloadState::Failed);
  EXPECT_EQ(progress.ending, TaskEnding::Local);
  EXPECT_TRUE(folder.Names().empty()) << "no truncated file marked complete";

  ASSERT_TRUE(manager.AddDownload(server.Url(), folder / "fine.mp3"));
  EXPECT_EQ(WaitForEnd(manager).state, DownloadState::Completed);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"fine.mp3"});
}

// A full disk is the machine's fault, not the network's: no retry, a local end.
TEST(LateWriteError, AFullDiskEndsTheTaskLocal) {
  test::FileServer server(test::PatternContent(300000));
  test::TempDir folder;
  DownloadEngine engine;
  DownloadManager manager(engine, folder.Path(), nullptr, {1000, 20, 2});
  ASSERT_TRUE(manager.AddDownload(server.Url(), folder / "disk-full.mp3"));
  const DownloadProgress progress = WaitForEnd(manager);
  EXPECT_EQ(progress.state, DownloadState::Failed);
  EXPECT_EQ(progress.ending, TaskEnding::Local);
  EXPECT_EQ(server.Requests().size(), 1u) << "a full disk is not retried";
  EXPECT_TRUE(folder.Names().empty());
}

// A local fault is one of the machine's file system (full, read-only, no
// permission, gone, too large, failing): it ends the whole run. Any other
// errno (a name too long, a link loop, too many open files) is this file's
// trouble: the lesson fails and the run goes on.
TEST(LateWriteError, AFailedWriteOrCreateIsLocalOnlyForTheMachinesFaults) {
  struct Case {
    const char* mark;
    int error;
    TaskEnding expected;
  };
  const Case cases[] = {
      {"write-errno-", ENOSPC, TaskEnding::Local},    {"write-errno-", EDQUOT, TaskEnding::Local},
      {"write-errno-", EROFS, TaskEnding::Local},     {"write-errno-", EACCES, TaskEnding::Local},
      {"write-errno-", ENOENT, TaskEnding::Local},    {"write-errno-", EFBIG, TaskEnding::Local},
      {"write-errno-", EIO, TaskEnding::Local},       {"write-errno-", EINVAL, TaskEnding::Refused},
      {"write-errno-", EBADF, TaskEnding::Refused},   {"create-errno-", ENOSPC, TaskEnding::Local},
      {"create-errno-", EROFS, TaskEnding::Local},    {"create-errno-", EACCES, TaskEnding::Local},
      {"create-errno-", EDQUOT, TaskEnding::Local},   {"create-errno-", ENAMETOOLONG, TaskEnding::Refused},
      {"create-errno-", ELOOP, TaskEnding::Refused},  {"create-errno-", EMFILE, TaskEnding::Refused},
      {"create-errno-", EINVAL, TaskEnding::Refused}, {"create-errno-", EPERM, TaskEnding::Refused},
  };
  test::FileServer server(test::PatternContent(50000));
  test::TempDir folder;
  DownloadEngine engine;
  DownloadManager manager(engine, folder.Path(), nullptr, {1000, 20, 0});
  for (const Case& c : cases) {
    const std::string name = c.mark + std::to_string(c.error) + ".mp3";
    SCOPED_TRACE(name + " (" + std::strerror(c.error) + ")");
    ASSERT_TRUE(manager.AddDownload(server.Url(), folder / name));
    const DownloadProgress progress = WaitForEnd(manager);
    EXPECT_EQ(progress.state, DownloadState::Failed);
    EXPECT_EQ(progress.ending, c.expected);
    EXPECT_TRUE(folder.Names().empty());
  }
}

}  // namespace
}  // namespace lumiq
