// The download engine against real local servers, with short time-outs and retry waits.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "download/DownloadEngine.h"
#include "tests/download/EngineHarness.h"
#include "tests/download/WaitForEnd.h"
#include "tests/support/FileServer.h"
#include "tests/support/FtpServer.h"
#include "tests/support/TempDir.h"

namespace lumiq {
namespace {

using test::FileServer;
using test::FileServerOptions;
using test::Misbehaviour;
using Clock = std::chrono::steady_clock;
using test::EngineHarness;

// Drives DownloadEngine through EngineHarness against local HTTP and FTP servers, with short
// time-outs and retry waits. Each test adds a task built from a TaskDescription, waits for its end
// and checks the bytes written, the requests the server saw and the event order. A task writes
// under its name plus ";". Faults leave either no file or only a partial temporary. The engine
// holds one task at a time on a single thread, named "lumiq-task", which DestroyDownloadObject
// joins. A stop works from outside that thread and from the task's own event handler.
TEST(DownloadEngine, AWholeFileArrivesUnderItsTemporaryName) {
  FileServer server(test::PatternContent(300000));
  test::TempDir folder;
  EngineHarness harness;
  ASSERT_TRUE(harness.engine.AddTask(harness.Describe(server.Url(), folder / "a.mp3")));
  EXPECT_EQ(harness.WaitForEnd(), 300000);
  // The engine writes under the target name with ";" appended and never renames it to the target
  // name.
  EXPECT_EQ(harness.pathAtStart, folder / "a.mp3;");
  EXPECT_TRUE(test::ReadWholeFile(folder / "a.mp3;") == server.Content());
  EXPECT_EQ(harness.events.front(), kReceivingStarted);
  EXPECT_EQ(harness.events.back(), kTaskEnded);
  // Once the task ends, GetDoneLength reports 0 rather than the last task's length.
  EXPECT_EQ(harness.engine.GetDoneLength(), 0) << "no task is running any more";
}

TEST(DownloadEngine, FaultsEndShortOfTheFile) {
  struct {
    const char* name;
    FileServerOptions options;
    bool fileMade;
  } cases[] = {
      {"404", {true, Misbehaviour::Status404}, false},
      {"500", {true, Misbehaviour::Status500}, false},
      {"416", {true, Misbehaviour::Status416}, false},
      {"short body", {true, Misbehaviour::ShortBody, 1000}, true},
      {"reset", {true, Misbehaviour::ResetAfter, 5000}, true},
      {"stall", {true, Misbehaviour::Stall}, true},
  };
  for (const auto& c : cases) {
    FileServer server(test::PatternContent(100000), c.options);
    test::TempDir folder;
    EngineHarness harness;
    harness.engine.SetNetworkOptions(20480, 50, 1);
    TaskDescription description = harness.Describe(server.Url(), folder / "f.mp3");
    // A short receive time-out keeps the stall case from outlasting the test.
    description.receiveTimeoutMs = 300;
    ASSERT_TRUE(harness.engine.AddTask(description)) << c.name;
    EXPECT_LT(harness.WaitForEnd(), 100000) << c.name;
    // Error statuses create no file, while faults in the body leave the partial temporary file.
    EXPECT_EQ(std::filesystem::exists(folder / "f.mp3;"), c.fileMade) << c.name;
    // The final name never appears for an unfinished file.
    EXPECT_FALSE(std::filesystem::exists(folder / "f.mp3")) << c.name;
    server.Release();
  }
}

TEST(DownloadEngine, ABrokenConnectionResumesWhereItStopped) {
  FileServer server(test::PatternContent(200000), {true, Misbehaviour::ShortBody, 70000, 1});
  test::TempDir folder;
  EngineHarness harness;
  ASSERT_TRUE(harness.engine.AddTask(harness.Describe(server.Url(), folder / "r.mp3")));
  EXPECT_EQ(harness.WaitForEnd(), 200000);
  EXPECT_TRUE(test::ReadWholeFile(folder / "r.mp3;") == server.Content());
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // The resume asks for the bytes from exactly where the first answer broke off.
  EXPECT_EQ(requests[1].Header("Range"), "bytes=70000-");
}

TEST(DownloadEngine, AServerIgnoringTheRangeRestartsTheFile) {
  FileServerOptions options{false, Misbehaviour::ResetAfter, 70000, 1};
  FileServer server(test::PatternContent(200000), options);
  test::TempDir folder;
  EngineHarness harness;
  ASSERT_TRUE(harness.engine.AddTask(harness.Describe(server.Url(), folder / "i.mp3")));
  EXPECT_EQ(harness.WaitForEnd(), 200000);
  // If the second answer had been appended to the first 70000 bytes, the file would differ from
  // the content.
  EXPECT_TRUE(test::ReadWholeFile(folder / "i.mp3;") == server.Content())
      << "never appended to the first part";
}

TEST(DownloadEngine, SeveralConnectionsFetchRanges) {
  // 4 << 20 is 4194304 bytes, split over four connections.
  FileServer server(test::PatternContent(4 << 20));
  test::TempDir folder;
  EngineHarness harness;
  TaskDescription description = harness.Describe(server.Url(), folder / "n.mp4");
  description.connections = 4;
  ASSERT_TRUE(harness.engine.AddTask(description));
  EXPECT_EQ(harness.WaitForEnd(), 4 << 20);
  EXPECT_TRUE(test::ReadWholeFile(folder / "n.mp4;") == server.Content());
  std::set<std::string> ranges;
  for (const auto& request : server.Requests()) ranges.insert(request.Header("Range"));
  // Four distinct Range headers, one per connection, with the first starting at byte 0.
  EXPECT_EQ(ranges.size(), 4u);
  EXPECT_TRUE(ranges.count("bytes=0-"));
}

TEST(DownloadEngine, TheSpeedLimitHolds) {
  FileServer server(test::PatternContent(600000));
  test::TempDir folder;
  EngineHarness harness;
  TaskDescription description = harness.Describe(server.Url(), folder / "s.mp3");
  description.speedLimit = 400000;
  auto start = Clock::now();
  ASSERT_TRUE(harness.engine.AddTask(description));
  EXPECT_EQ(harness.WaitForEnd(), 600000);
  // 1.5 s at the limit; a generous bound, the benchmark gives the figure.
  EXPECT_GT(Clock::now() - start, std::chrono::milliseconds(750));
}

TEST(DownloadEngine, ANoDataTimeOutFiresAfterItsSetting) {
  FileServer server(test::PatternContent(100000), {true, Misbehaviour::Stall});
  test::TempDir folder;
  EngineHarness harness;
  harness.engine.SetNetworkOptions(20480, 0, 0);
  TaskDescription description = harness.Describe(server.Url(), folder / "t.mp3");
  description.receiveTimeoutMs = 600;
  auto start = Clock::now();
  ASSERT_TRUE(harness.engine.AddTask(description));
  // The stall lasts until the test releases it: only the timer ends the task.
  EXPECT_EQ(harness.WaitForEnd(), 16);
  // The task cannot end before the 600 ms receive time-out has passed.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(600));
  server.Release();
}

TEST(DownloadEngine, FtpWithUserAndPassword) {
  test::TempDir served;
  test::WriteWholeFile(served / "lesson.mp3", test::PatternContent(150000));
  test::FtpServer server(served.Path(), "user", "secret");
  ASSERT_TRUE(server.Running());
  test::TempDir folder;
  EngineHarness harness;
  // The target is a folder ending in "/", so the file takes its name from the address's last part,
  // as "lesson.mp3;".
  TaskDescription description = harness.Describe(server.Url("/lesson.mp3"), folder.Path() + "/");
  description.ftpUser = "user";
  description.ftpPassword = "secret";
  ASSERT_TRUE(harness.engine.AddTask(description));
  EXPECT_EQ(harness.WaitForEnd(), 150000);
  EXPECT_TRUE(test::ReadWholeFile(folder / "lesson.mp3;") == test::ReadWholeFile(served / "lesson.mp3"));
}

TEST(DownloadEngine, HoldsOneTaskAndTakesTheNextTheMomentOneEnds) {
  FileServer server(test::PatternContent(20000));
  test::TempDir folder;
  EngineHarness harness;
  EXPECT_FALSE(harness.engine.AddTask(harness.Describe("", folder / "x")));
  EXPECT_FALSE(harness.engine.AddTask(harness.Describe("file:///etc/passwd", folder / "x")));
  for (int round = 1; round <= 40; ++round) {
    ASSERT_TRUE(
        harness.engine.AddTask(harness.Describe(server.Url(), folder / ("f" + std::to_string(round)))))
        << "round " << round;
    if (round == 1) {
      // While the first task runs, a second AddTask is refused.
      EXPECT_FALSE(harness.engine.AddTask(harness.Describe(server.Url(), folder / "second")));
    }
    // WaitForEnd(round) waits until round tasks have ended in all, so each round waits for its own
    // task.
    ASSERT_EQ(harness.WaitForEnd(round), 20000);
  }
}

// One lesson after another from the same server: its connection is kept.
TEST(DownloadEngine, TheNextTaskReusesTheConnection) {
  FileServer server(test::PatternContent(30000));
  test::TempDir folder;
  EngineHarness harness;
  for (int round = 1; round <= 3; ++round) {
    ASSERT_TRUE(
        harness.engine.AddTask(harness.Describe(server.Url(), folder / ("k" + std::to_string(round)))));
    ASSERT_EQ(harness.WaitForEnd(round), 30000);
  }
  EXPECT_EQ(server.Requests().size(), 3u);
  // Three requests came over one accepted connection.
  EXPECT_EQ(server.ConnectionsAccepted(), 1);
}

// The names of the threads of this process now.
std::multiset<std::string> ThreadNames() {
  // Linux lists each thread of the process under /proc/self/task, with its name in "comm".
  std::multiset<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    std::getline(comm, name);
    names.insert(name);
  }
  return names;
}

// Lessons follow each other on one thread, which ends with the object; the
// object takes tasks again afterwards.
TEST(DownloadEngine, TasksShareOneThreadThatEndsWhenTheObjectIsDestroyed) {
  FileServer server(test::PatternContent(30000));
  test::TempDir folder;
  EngineHarness harness;
  std::mutex lock;
  std::set<pid_t> threads;  // kernel thread ids: a thread::id may be reused by the next thread
  auto describe = [&](const std::string& name) {
    TaskDescription description = harness.Describe(server.Url(), folder / name);
    // Wraps the harness's handler to record the kernel id of the thread that calls it, and then
    // passes the event on.
    description.eventHandler = [&, record = description.eventHandler](
                                   int code, int source, std::int64_t value, std::int64_t value2, int id) {
      {
        std::lock_guard guard(lock);
        threads.insert(gettid());
      }
      return record(code, source, value, value2, id);
    };
    return description;
  };
  for (int round = 1; round <= 3; ++round) {
    ASSERT_TRUE(harness.engine.AddTask(describe("t" + std::to_string(round))));
    ASSERT_EQ(harness.WaitForEnd(round), 30000);
  }
  // All events of the three tasks came from one thread.
  EXPECT_EQ(threads.size(), 1u);
  EXPECT_EQ(ThreadNames().count("lumiq-task"), 1u);

  // Joins the task thread, while the engine object itself stays usable.
  harness.engine.DestroyDownloadObject();
  // Joined; the kernel lists an exited thread for a moment longer.
  EXPECT_TRUE(test::WaitUntil([] { return ThreadNames().count("lumiq-task") == 0; }, "the thread's end"));
  ASSERT_TRUE(harness.engine.AddTask(describe("again")));
  // The harness counts ends across all tasks, so this task is the fourth.
  EXPECT_EQ(harness.WaitForEnd(4), 30000);
  EXPECT_EQ(test::ReadWholeFile(folder / "again;"), server.Content());
}

TEST(DownloadEngine, StopFromTheTasksOwnThreadDoesNotWaitForItself) {
  FileServer server(test::PatternContent(100000), {true, Misbehaviour::Stall});
  test::TempDir folder;
  EngineHarness harness;
  TaskDescription description = harness.DescribeWithLongTimeOuts(server.Url(), folder / "own.mp3");
  description.stopWaitMs = 60000;  // a wait for itself would hang the test
  DownloadEventHandler record = description.eventHandler;
  std::atomic<bool> stopped{false};
  description.eventHandler = [&](int code, int source, std::int64_t value, std::int64_t value2, int task) {
    // StopTask is called from inside the handler, that is on the task's own thread, and must
    // return without waiting for that thread.
    if (code == kReceivingStarted) stopped = harness.engine.StopTask(nullptr, 2);
    return record(code, source, value, value2, task);
  };
  ASSERT_TRUE(harness.engine.AddTask(description));
  EXPECT_LT(harness.WaitForEnd(), 100000);
  EXPECT_TRUE(stopped);
  server.Release();
}

// The stall and the time-outs outlast the harness's wait: only the stop ends the task.
TEST(DownloadEngine, StopAndDestroyEndPromptly) {
  FileServer server(test::PatternContent(100000), {true, Misbehaviour::Stall});
  test::TempDir folder;
  EngineHarness harness;
  ASSERT_TRUE(harness.engine.AddTask(harness.DescribeWithLongTimeOuts(server.Url(), folder / "p.mp3")));
  ByteSet data;
  // Waits until the task has a local file, so the stop hits a running task.
  ASSERT_TRUE(test::WaitUntil([&] { return !harness.engine.GetLocalFilePath().empty(); }, "the task's file"));
  EXPECT_TRUE(harness.engine.StopTask(&data, 2));
  EXPECT_LT(harness.WaitForEnd(), 100000);
  // With no task left, a second stop returns false.
  EXPECT_FALSE(harness.engine.StopTask(&data, 2)) << "nothing left to stop";

  ASSERT_TRUE(harness.engine.AddTask(harness.DescribeWithLongTimeOuts(server.Url(), folder / "q.mp3")));
  harness.engine.DestroyDownloadObject();
  // DestroyDownloadObject ends the running task too, and the handler reports that as the second
  // end.
  EXPECT_EQ(harness.ended, 2);
  server.Release();
}

}  // namespace
}  // namespace lumiq
