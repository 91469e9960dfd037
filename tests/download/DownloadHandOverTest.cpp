// The manager handing one task to the next, as "download all" does between
// lessons and "download selected" does beside it: a refused call, a task
// ending the moment the next is added, a stop followed at once by a new task,
// a partial file that cannot be removed, and a manager that goes first.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "download/DownloadManager.h"
#include "tests/download/WaitForEnd.h"
#include "tests/support/FileServer.h"
#include "tests/support/TempDir.h"

namespace lumiq {
namespace {

using test::WaitForEnd;

using test::FileServer;
using test::Misbehaviour;

constexpr DownloadTuning kQuick{1000, 20, 0};
// For answers the test holds: no time-out ends the task before the release.
constexpr DownloadTuning kPatient{60000, 20, 0};

void WaitForReceiving(DownloadManager& manager) {
  test::WaitUntil([&] { return manager.Query().state == DownloadState::Receiving; }, "the task to receive");
}

struct Harness {
  explicit Harness(DownloadTuning tuning = kQuick) : manager(engine, folder.Path(), nullptr, tuning) {}
  test::TempDir folder;
  DownloadEngine engine;
  DownloadManager manager;
};

// A refused second call changes nothing of the task that runs.
TEST(DownloadHandOver, ARefusedCallLeavesTheRunningTaskAlone) {
  FileServer other(test::PatternContent(100));
  {
    SCOPED_TRACE("the running task completes");
    // The body stops halfway until the refused call has been checked.
    FileServer slow(test::PatternContent(60000), {true, Misbehaviour::HoldMidBody, 30000});
    Harness harness(kPatient);
    ASSERT_TRUE(harness.manager.AddDownload(slow.Url(), harness.folder / "first.mp3"));
    WaitForReceiving(harness.manager);
    EXPECT_FALSE(harness.manager.AddDownload(other.Url(), harness.folder / "second.mp3"));
    EXPECT_EQ(harness.manager.Query().state, DownloadState::Receiving);
    slow.Release();
    DownloadProgress progress = WaitForEnd(harness.manager);
    EXPECT_EQ(progress.state, DownloadState::Completed);
    EXPECT_EQ(progress.localPath, harness.folder / "first.mp3");
    EXPECT_EQ(harness.folder.Names(), std::vector<std::string>{"first.mp3"});
    EXPECT_TRUE(test::ReadWholeFile(harness.folder / "first.mp3") == slow.Content());
  }
  {
    SCOPED_TRACE("the running task fails");
    FileServer failing(test::PatternContent(60000), {true, Misbehaviour::Stall});
    Harness harness;
    ASSERT_TRUE(harness.manager.AddDownload(failing.Url(), harness.folder / "first.mp3"));
    WaitForReceiving(harness.manager);
    EXPECT_FALSE(harness.manager.AddDownload(other.Url(), harness.folder / "second.mp3"));
    EXPECT_EQ(WaitForEnd(harness.manager).state, DownloadState::Failed);
    EXPECT_TRUE(harness.folder.Names().empty()) << "its partial file is removed";
    failing.Release();
  }
}

// The next task is added the moment the engine is free, before the manager
// has handled the last one's end: each task keeps its own file.
TEST(DownloadHandOver, TheNextTaskAddedAtOnceKeepsItsFile) {
  FileServer server(test::PatternContent(3000));
  Harness harness;
  const int rounds = 40;
  for (int round = 0; round < rounds; ++round) {
    const std::string name = "n" + std::to_string(round) + ".mp3";
    while (!harness.manager.AddDownload(server.Url(), harness.folder / name)) std::this_thread::yield();
  }
  DownloadProgress last = WaitForEnd(harness.manager);
  harness.engine.DestroyDownloadObject();  // every end handled
  EXPECT_EQ(last.state, DownloadState::Completed);
  std::vector<std::string> names = harness.folder.Names();
  EXPECT_EQ(names.size(), static_cast<std::size_t>(rounds));
  for (const std::string& name : names) {
    EXPECT_EQ(name.find(';'), std::string::npos) << name;
    EXPECT_TRUE(test::ReadWholeFile(harness.folder / name) == server.Content()) << name;
  }
}

// Stop, then add at once: the stopped task's end never stops, reads or
// clears the new one, and only its own partial file goes.
TEST(DownloadHandOver, StopThenAddAtOnce) {
  FileServer slow(test::PatternContent(400000), {true, Misbehaviour::Trickle, 0, 1 << 30, 100000});
  FileServer quick(test::PatternContent(5000));
  Harness harness;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(harness.manager.AddDownload(slow.Url(), harness.folder / "stopped.mp3"));
    WaitForReceiving(harness.manager);
    harness.manager.StopDownload();
    const std::string name = "next" + std::to_string(round) + ".mp3";
    while (!harness.manager.AddDownload(quick.Url(), harness.folder / name)) std::this_thread::yield();
    DownloadProgress progress = WaitForEnd(harness.manager);
    ASSERT_EQ(progress.state, DownloadState::Completed);
    EXPECT_EQ(progress.localPath, harness.folder / name);
    EXPECT_TRUE(test::ReadWholeFile(harness.folder / name) == quick.Content());
  }
  harness.engine.DestroyDownloadObject();
  for (const std::string& name : harness.folder.Names()) EXPECT_EQ(name.rfind("next", 0), 0u) << name;
  EXPECT_EQ(harness.folder.Names().size(), 20u);
  slow.Release();
}

// A partial file that cannot be removed leaves the program running.
TEST(DownloadHandOver, APartialFileThatCannotBeRemovedIsLeftSilently) {
  FileServer failing(test::PatternContent(60000), {true, Misbehaviour::Stall});
  Harness harness;
  ASSERT_TRUE(harness.manager.AddDownload(failing.Url(), harness.folder / "p.mp3"));
  WaitForReceiving(harness.manager);
  // The partial file's place now holds a folder with something in it.
  std::filesystem::remove(harness.folder / "p.mp3;");
  std::filesystem::create_directory(harness.folder / "p.mp3;");
  test::WriteWholeFile(harness.folder / "p.mp3;/inside", "x");
  EXPECT_EQ(WaitForEnd(harness.manager).state, DownloadState::Failed);
  failing.Release();
}

// A manager that goes before its task has ended waits for that end.
TEST(DownloadHandOver, AManagerGoingFirstStopsAndWaitsForItsTask) {
  FileServer slow(test::PatternContent(400000), {true, Misbehaviour::Trickle, 0, 1 << 30, 100000});
  test::TempDir folder;
  DownloadEngine engine;
  {
    DownloadManager manager(engine, folder.Path(), nullptr, kQuick);
    ASSERT_TRUE(manager.AddDownload(slow.Url(), folder / "gone.mp3"));
    WaitForReceiving(manager);
  }
  EXPECT_EQ(engine.GetDoneLength(), 0) << "no task runs any more";
  EXPECT_TRUE(folder.Names().empty());
  slow.Release();
}

}  // namespace
}  // namespace lumiq
