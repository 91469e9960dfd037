// The download manager over the real engine and local servers.
#include <gtest/gtest.h>

#include <chrono>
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

// Most tests here use this tuning. It differs from kPatient only in its first value, which
// kPatient raises so that an answer the server holds back is not timed out before the test calls
// Release.
constexpr DownloadTuning kQuick{1000, 50, 1};
// For answers the test holds: no time-out ends the task before the release.
constexpr DownloadTuning kPatient{60000, 50, 1};

// A RenamePrompt that returns the same fixed answer every time it is asked and counts the calls in
// asked. A test can then check both the name the manager chose and that it asked exactly once.
// With std::nullopt as the answer, the manager fails the task instead, as the second half of
// TheRenamePromptNamesOrCancels expects.
class RecordingPrompt final : public RenamePrompt {
 public:
  explicit RecordingPrompt(std::optional<Text> answer) : answer_(std::move(answer)) {}
  std::optional<Text> AskNewFileName() override {
    ++asked;
    return answer_;
  }
  // Nothing is ever pending here, because AskNewFileName answers at once.
  void CancelPending() override {}
  std::atomic<int> asked{0};

 private:
  std::optional<Text> answer_;
};

// Member order matters here. folder and engine are declared before manager, so both exist when the
// constructor passes folder.Path() and engine to it. Members are destroyed in reverse order, so
// the manager goes first, while the engine and folder are still alive.
struct ManagerHarness {
  explicit ManagerHarness(RenamePrompt* prompt = nullptr, DownloadTuning tuning = kQuick)
      : manager(engine, folder.Path(), prompt, tuning) {}
  test::TempDir folder;
  DownloadEngine engine;
  DownloadManager manager;
};

// A clean download leaves only the final name in the folder, with no partial "name;" file beside
// it. Its progress reports the whole body both as the total and as the done length.
TEST(DownloadManager, ACompleteFileIsRenamedToItsName) {
  FileServer server(test::PatternContent(250000));
  ManagerHarness harness;
  EXPECT_EQ(harness.manager.Query().state, DownloadState::Idle);
  ASSERT_TRUE(harness.manager.AddDownload(server.Url(), harness.folder / "lesson.mp4"));
  DownloadProgress progress = WaitForEnd(harness.manager);
  EXPECT_EQ(progress.state, DownloadState::Completed);
  EXPECT_EQ(progress.totalLength, 250000);
  EXPECT_EQ(progress.doneLength, 250000);
  EXPECT_EQ(progress.localPath, harness.folder / "lesson.mp4");
  EXPECT_EQ(harness.folder.Names(), std::vector<std::string>{"lesson.mp4"});
  EXPECT_TRUE(test::ReadWholeFile(harness.folder / "lesson.mp4") == server.Content());
}

// With no path given, the name comes from the last path segment of the address with the query
// dropped, so "/x/v.f20.mp4?sign=abc" gives "v.f20.mp4". The file is placed in the folder the
// manager was built with.
TEST(DownloadManager, AnEmptyPathMeansTheProgramDirectory) {
  FileServer server(test::PatternContent(1000));
  ManagerHarness harness;
  ASSERT_TRUE(harness.manager.AddDownload(server.Url("/x/v.f20.mp4?sign=abc")));
  EXPECT_EQ(WaitForEnd(harness.manager).state, DownloadState::Completed);
  EXPECT_EQ(harness.folder.Names(), std::vector<std::string>{"v.f20.mp4"});
}

// The number goes before the first dot of the name. With "a.b.mp3" taken, the first round writes
// "a(1).b.mp3". With that taken too, the second round writes "a(2).b.mp3". The old file is never
// overwritten.
TEST(DownloadManager, AnExistingFileGetsANumberedName) {
  FileServer server(test::PatternContent(5000));
  ManagerHarness harness;
  test::WriteWholeFile(harness.folder / "a.b.mp3", "old");
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(harness.manager.AddDownload(server.Url(), harness.folder / "a.b.mp3"));
    EXPECT_EQ(WaitForEnd(harness.manager).state, DownloadState::Completed);
  }
  EXPECT_EQ(harness.folder.Names(), (std::vector<std::string>{"a(1).b.mp3", "a(2).b.mp3", "a.b.mp3"}));
  EXPECT_EQ(test::ReadWholeFile(harness.folder / "a.b.mp3"), "old");
  EXPECT_TRUE(test::ReadWholeFile(harness.folder / "a(2).b.mp3") == server.Content());
}

// A name without a dot takes its number at the end, giving "plain(1)".
TEST(DownloadManager, NumberedNamesWithoutADotAndTheirLimit) {
  FileServer server(test::PatternContent(500));
  ManagerHarness harness;
  test::WriteWholeFile(harness.folder / "plain", "old");
  ASSERT_TRUE(harness.manager.AddDownload(server.Url(), harness.folder / "plain"));
  EXPECT_EQ(WaitForEnd(harness.manager).state, DownloadState::Completed);
  EXPECT_TRUE(std::filesystem::exists(harness.folder / "plain(1)"));

  // Here the base name and every number from 1 to 99 are taken, so the task fails. The folder
  // holds 102 files: these 100 plus "plain" and "plain(1)" from the first half.
  test::WriteWholeFile(harness.folder / "full.mp3", "old");
  for (int n = 1; n <= 99; ++n)
    test::WriteWholeFile(harness.folder / ("full(" + std::to_string(n) + ").mp3"), "old");
  ASSERT_TRUE(harness.manager.AddDownload(server.Url(), harness.folder / "full.mp3"));
  EXPECT_EQ(WaitForEnd(harness.manager).state, DownloadState::Failed) << "given up after 99 names";
  EXPECT_EQ(harness.folder.Names().size(), 102u) << "nothing written, nothing removed";
}

// Each server fault must end in Failed and take the partial file with it. Release lets go of any
// answer the server is still holding before the next round builds a new server.
TEST(DownloadManager, FailuresLeaveNoFile) {
  const Misbehaviour faults[] = {Misbehaviour::Status404, Misbehaviour::Status500, Misbehaviour::ShortBody,
                                 Misbehaviour::ResetAfter, Misbehaviour::Stall};
  for (Misbehaviour fault : faults) {
    FileServer server(test::PatternContent(50000), {true, fault, 2000});
    ManagerHarness harness;
    ASSERT_TRUE(harness.manager.AddDownload(server.Url(), harness.folder / "f.mp3"));
    EXPECT_EQ(WaitForEnd(harness.manager).state, DownloadState::Failed) << static_cast<int>(fault);
    EXPECT_TRUE(harness.folder.Names().empty()) << static_cast<int>(fault);
    server.Release();
  }
  // An empty body fails too: a total of 0 is treated as no file.
  FileServer empty("");
  ManagerHarness harness;
  ASSERT_TRUE(harness.manager.AddDownload(empty.Url(), harness.folder / "zero.mp3"));
  EXPECT_EQ(WaitForEnd(harness.manager).state, DownloadState::Failed) << "a total length of 0 is no file";
  EXPECT_TRUE(harness.folder.Names().empty());
}

// The first answer is held, so the task is still Started rather than Receiving when the second
// AddDownload is refused. The refusal therefore covers the phase before any data arrives.
TEST(DownloadManager, ASecondDownloadWhileOneRunsIsRefused) {
  // The first answer is held back until the checks are done, so the first
  // task cannot reach "receiving" before them.
  FileServer slow(test::PatternContent(200000), {true, Misbehaviour::None, 0, 0, 0, 1 << 30});
  FileServer other(test::PatternContent(100));
  ManagerHarness harness(nullptr, kPatient);
  ASSERT_TRUE(harness.manager.AddDownload(slow.Url(), harness.folder / "slow.mp3"));
  EXPECT_FALSE(harness.manager.AddDownload(other.Url(), harness.folder / "other.mp3"));
  EXPECT_EQ(harness.manager.Query().state, DownloadState::Started);
  slow.Release();
  EXPECT_EQ(WaitForEnd(harness.manager).state, DownloadState::Completed);
  EXPECT_EQ(harness.folder.Names(), std::vector<std::string>{"slow.mp3"});
}

// Each round waits for the previous end and then adds at once. ASSERT stops the loop at the first
// refusal, which would mean the manager still counted the finished task as running.
TEST(DownloadManager, TheNextDownloadStartsTheMomentOneCompletes) {
  FileServer server(test::PatternContent(3000));
  ManagerHarness harness;
  for (int round = 0; round < 30; ++round) {
    ASSERT_TRUE(harness.manager.AddDownload(server.Url(), harness.folder / ("n" + std::to_string(round))))
        << "round " << round;
    ASSERT_EQ(WaitForEnd(harness.manager).state, DownloadState::Completed);
  }
  EXPECT_EQ(harness.folder.Names().size(), 30u);
}

// The final name is picked when the download ends, not when it starts. A file created at
// "late.mp3" while data is arriving is kept, and the download lands in "late(1).mp3".
TEST(DownloadManager, AFileThatAppearsMeanwhileIsNotReplaced) {
  // The body stops halfway until the squatter is there.
  FileServer slow(test::PatternContent(100000), {true, Misbehaviour::HoldMidBody, 50000});
  ManagerHarness harness(nullptr, kPatient);
  ASSERT_TRUE(harness.manager.AddDownload(slow.Url(), harness.folder / "late.mp3"));
  ASSERT_TRUE(test::WaitUntil([&] { return harness.manager.Query().state == DownloadState::Receiving; },
                              "the task to receive"));
  test::WriteWholeFile(harness.folder / "late.mp3", "squatter");
  slow.Release();
  DownloadProgress progress = WaitForEnd(harness.manager);
  EXPECT_EQ(progress.state, DownloadState::Completed);
  EXPECT_EQ(test::ReadWholeFile(harness.folder / "late.mp3"), "squatter");
  EXPECT_EQ(progress.localPath, harness.folder / "late(1).mp3");
  EXPECT_TRUE(test::ReadWholeFile(harness.folder / "late(1).mp3") == slow.Content());
}

// With a prompt and true as the third argument, a taken name is settled by asking instead of
// numbering. The answer "new/name.mp3" has its slash turned into "_", giving "new_name.mp3".
TEST(DownloadManager, TheRenamePromptNamesOrCancels) {
  FileServer server(test::PatternContent(4000));
  RecordingPrompt naming(Text("new/name.mp3"));
  {
    ManagerHarness harness(&naming);
    test::WriteWholeFile(harness.folder / "same.mp3", "old");
    ASSERT_TRUE(harness.manager.AddDownload(server.Url(), harness.folder / "same.mp3", true));
    EXPECT_EQ(WaitForEnd(harness.manager).state, DownloadState::Completed);
    EXPECT_EQ(naming.asked, 1);
    EXPECT_EQ(harness.folder.Names(), (std::vector<std::string>{"new_name.mp3", "same.mp3"}));
  }
  // A prompt that answers with nothing fails the task, and the existing file keeps its old
  // content.
  RecordingPrompt cancelling(std::nullopt);
  ManagerHarness harness(&cancelling);
  test::WriteWholeFile(harness.folder / "same.mp3", "old");
  ASSERT_TRUE(harness.manager.AddDownload(server.Url(), harness.folder / "same.mp3", true));
  EXPECT_EQ(WaitForEnd(harness.manager).state, DownloadState::Failed);
  EXPECT_EQ(harness.folder.Names(), std::vector<std::string>{"same.mp3"});
  EXPECT_EQ(test::ReadWholeFile(harness.folder / "same.mp3"), "old");
}

}  // namespace
}  // namespace lumiq
