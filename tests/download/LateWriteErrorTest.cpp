// A write error that shows only when the file is flushed (as on a network or
// user-space file system) ends the task as failed, never as a complete file.
// This program's own fsync stands in for the file system's: it fails for
// files whose name holds "late-error".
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

extern "C" int fsync(int fd) {
  char link[64];
  char target[PATH_MAX] = {};
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t length = readlink(link, target, sizeof target - 1);
  if (length > 0 &&
      std::string(target, static_cast<std::size_t>(length)).find("late-error") != std::string::npos) {
    errno = EIO;
    return -1;
  }
  return static_cast<int>(syscall(SYS_fsync, fd));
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
  EXPECT_EQ(WaitForEnd(manager).state, DownloadState::Failed);
  EXPECT_TRUE(folder.Names().empty()) << "no truncated file marked complete";

  ASSERT_TRUE(manager.AddDownload(server.Url(), folder / "fine.mp3"));
  EXPECT_EQ(WaitForEnd(manager).state, DownloadState::Completed);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"fine.mp3"});
}

}  // namespace
}  // namespace lumiq
