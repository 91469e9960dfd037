// A write error that shows only when the file is flushed (as on a network or
// user-space file system) ends the task as failed, never as a complete file;
// a full disk ends it as a local fault. This program's own fsync and pwrite
// stand in for the file system's: fsync fails for files whose name holds
// "late-error", pwrite with ENOSPC for files whose name holds "disk-full".
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>
#include <thread>

#include "download/DownloadManager.h"
#include "tests/download/WaitForEnd.h"
#include "tests/support/FileServer.h"
#include "tests/support/TempDir.h"

namespace {

bool FileNameHolds(int fd, const char* mark) {
  char link[64];
  char target[PATH_MAX] = {};
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t length = readlink(link, target, sizeof target - 1);
  return length > 0 && std::string(target, static_cast<std::size_t>(length)).find(mark) != std::string::npos;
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
  return syscall(SYS_pwrite64, fd, data, size, offset);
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

}  // namespace
}  // namespace lumiq
