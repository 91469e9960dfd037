// Why a task ended, as the manager keeps it and passes it on, against local
// servers that refuse, fail, stall, or serve a file.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include "download/DownloadManager.h"
#include "download/SafeFileName.h"
#include "tests/download/WaitForEnd.h"
#include "tests/support/FileServer.h"
#include "tests/support/FreePort.h"
#include "tests/support/TempDir.h"

namespace lumiq {
namespace {

using test::FileServer;
using test::FileServerOptions;
using test::Misbehaviour;

// What the end listener was told.
struct HeardEnd {
  // Runs whole downloads through DownloadManager against local test servers that serve, refuse,
  // fail, stall or break. Each test checks the state and TaskEnding reported by WaitForEnd, and
  // where a listener is set, also what the end listener heard. HeardEnd is that listener: its lock
  // lets the listener's call write the pair while the test reads it through Get.
  std::mutex lock;
  // Empty until the listener is first called, and it then holds only the latest call.
  std::optional<std::pair<DownloadState, TaskEnding>> heard;

  void Listen(DownloadManager& manager) {
    manager.SetEndListener([this](DownloadState state, TaskEnding ending) {
      std::lock_guard guard(lock);
      heard = {state, ending};
    });
  }
  // Returns a copy taken under the lock, so the caller never reads it while the listener writes.
  std::optional<std::pair<DownloadState, TaskEnding>> Get() {
    std::lock_guard guard(lock);
    return heard;
  }
};

// Each case gets its own server, folder, engine, manager and listener, so no ending carries over
// from one case to the next.
TEST(DownloadEndings, EachEndCarriesItsKind) {
  const std::string content = test::PatternContent(90000);
  // The port comes from FreePort and no server is started on it, so connecting is refused.
  const std::string nobody = "http://127.0.0.1:" + std::to_string(test::FreePort()) + "/m.mp3";
  struct Case {
    const char* name;
    std::string content;
    FileServerOptions options;
    bool refusedConnection;
    DownloadState state;
    TaskEnding ending;
  } cases[] = {
      {"a whole file", content, {}, false, DownloadState::Completed, TaskEnding::Complete},
      {"connection refused", content, {}, true, DownloadState::Failed, TaskEnding::Network},
      {"404", content, {true, Misbehaviour::Status404}, false, DownloadState::Failed, TaskEnding::Refused},
      {"500 every time",
       content,
       {true, Misbehaviour::Status500},
       false,
       DownloadState::Failed,
       TaskEnding::Network},
      {"a stall past the no-data timer",
       content,
       {true, Misbehaviour::Stall},
       false,
       DownloadState::Failed,
       TaskEnding::Network},
      {"a link that breaks every time",
       content,
       {true, Misbehaviour::ResetAfter, 10},
       false,
       DownloadState::Failed,
       TaskEnding::Network},
      {"an empty file", "", {}, false, DownloadState::Failed, TaskEnding::Refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileServer server(c.content, c.options);
    test::TempDir folder;
    DownloadEngine engine;
    DownloadManager manager(engine, folder.Path(), nullptr, {1000, 20, 1});
    HeardEnd heard;
    heard.Listen(manager);
    // The refused case uses the unused port instead of the server's address.
    ASSERT_TRUE(manager.AddDownload(c.refusedConnection ? nobody : server.Url(), folder / "m.mp3"));
    const DownloadProgress progress = test::WaitForEnd(manager);
    EXPECT_EQ(progress.state, c.state);
    EXPECT_EQ(progress.ending, c.ending);
    // The listener must agree with Query: both report the same state and ending.
    const auto told = heard.Get();
    ASSERT_TRUE(told.has_value());
    EXPECT_EQ(told->first, c.state);
    EXPECT_EQ(told->second, c.ending);
    // Lets a held server (the stall) finish before it is destroyed at the end of the iteration.
    server.Release();
  }
}

// A stop ends the task as stopped, and the next task starts with no kind.
TEST(DownloadEndings, AStopIsStoppedAndANewTaskClearsTheKind) {
  // 400000 bytes at 20000 bytes per second take about 20 s, so the third task is still receiving
  // when it is stopped.
  FileServerOptions trickle{true, Misbehaviour::Trickle};
  trickle.trickleBytesPerSecond = 20000;
  FileServer slow(test::PatternContent(400000), trickle);
  FileServer refusing(test::PatternContent(1000), {true, Misbehaviour::Status404});
  FileServerOptions held;
  held.holdMs = 60000;  // released by the test
  FileServer holding(test::PatternContent(1000), held);
  test::TempDir folder;
  DownloadEngine engine;
  DownloadManager manager(engine, folder.Path(), nullptr, {1000, 20, 1});

  ASSERT_TRUE(manager.AddDownload(refusing.Url(), folder / "a.mp3"));
  // The first task ends Refused, which sets up the check that the next task does not inherit that
  // kind.
  EXPECT_EQ(test::WaitForEnd(manager).ending, TaskEnding::Refused);

  ASSERT_TRUE(manager.AddDownload(holding.Url(), folder / "b.mp3"));
  // Checked right after AddDownload, while the held server has not answered yet.
  EXPECT_EQ(manager.Query().ending, TaskEnding::None) << "the last task's kind is not this one's";
  ASSERT_TRUE(manager.StopDownload());
  // Released only after the stop, so the stop is what ends the task.
  holding.Release();
  EXPECT_EQ(test::WaitForEnd(manager).ending, TaskEnding::Stopped);

  ASSERT_TRUE(manager.AddDownload(slow.Url(), folder / "c.mp3"));
  // Polls up to 400 × 10 ms, 4 s in all, for the task to start receiving.
  for (int i = 0; i < 400 && manager.Query().state != DownloadState::Receiving; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(manager.Query().state, DownloadState::Receiving) << "the slow task never began receiving";
  ASSERT_TRUE(manager.StopDownload());
  const DownloadProgress stopped = test::WaitForEnd(manager);
  // A stop in the middle of a transfer reports the state as Failed, with the ending Stopped.
  EXPECT_EQ(stopped.state, DownloadState::Failed);
  EXPECT_EQ(stopped.ending, TaskEnding::Stopped);
  slow.Release();
  // None of the three tasks left a file or a temporary file behind.
  EXPECT_TRUE(folder.Names().empty());
}

// Every numbered name taken ends this file as refused: the folder itself is fine.
TEST(DownloadEndings, EveryNumberedNameTakenIsRefused) {
  FileServer server(test::PatternContent(1000));
  test::TempDir folder;
  std::ofstream(folder / "n.mp3") << "mine";
  // Takes n.mp3 and every numbered name from 1 to 99, 100 files in all, so no free name remains.
  for (int n = 1; n <= 99; ++n) std::ofstream(NumberedName(folder / "n.mp3", n)) << "mine";
  DownloadEngine engine;
  DownloadManager manager(engine, folder.Path(), nullptr, {1000, 20, 1});
  ASSERT_TRUE(manager.AddDownload(server.Url(), folder / "n.mp3"));
  const DownloadProgress progress = test::WaitForEnd(manager);
  EXPECT_EQ(progress.state, DownloadState::Failed);
  EXPECT_EQ(progress.ending, TaskEnding::Refused);
  // Still 100 files: nothing was added and none was removed.
  EXPECT_EQ(folder.Names().size(), 100u);
}

// A folder that cannot take the file is a local fault.
TEST(DownloadEndings, AMissingFolderIsLocal) {
  FileServer server(test::PatternContent(1000));
  test::TempDir folder;
  DownloadEngine engine;
  DownloadManager manager(engine, folder.Path(), nullptr, {1000, 20, 1});
  // The "gone" subfolder does not exist, so the file cannot be opened there.
  ASSERT_TRUE(manager.AddDownload(server.Url(), folder / "gone/n.mp3"));
  const DownloadProgress progress = test::WaitForEnd(manager);
  EXPECT_EQ(progress.state, DownloadState::Failed);
  EXPECT_EQ(progress.ending, TaskEnding::Local);
}

}  // namespace
}  // namespace lumiq
