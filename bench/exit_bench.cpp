// How long the program takes to end once its window is closed: from the
// close to the end of the program's process, measured on a child process
// that runs the program as main does (Program::Run, then the exit routine
// as the program is destroyed, then the end of main).
//   1. while the lesson list is being fetched from a site that never answers:
//      the close comes once the site has received the fetch's own request;
//   2. while "全部下载" is saving a lesson the site sends slowly: the close
//      comes once the download is receiving; no partial file may be left.
// The child writes its clock (CLOCK_MONOTONIC, shared by every process) the
// moment it closes the window; the parent reads the clock when it has reaped
// the child. A child that fails, or leaves a partial file, aborts the bench.
//   exit_bench                              the benchmark
//   exit_bench child URL CA_FILE FOLDER     (the child; run by the benchmark)
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/Program.h"
#include "app/QtText.h"
#include "app/StartupSequence.h"
#include "bench/BenchStats.h"
#include "net/TlsTrust.h"
#include "tests/support/LessonSite.h"
#include "tests/support/RawHttpServer.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace {

std::int64_t MonotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "%s; no figures\n", what.c_str());
  std::exit(1);
}

// The child: the program pointed at SERIES_URL's site. With "download" it
// runs "全部下载" after the list is filled and says "receiving" once the
// download receives; otherwise it says "fetching" after the click. On a
// line on its standard input it writes its clock and closes the window.
int RunChild(int argc, char* argv[]) {
  if (argc != 6) return 2;
  const std::string mode = argv[2];
  const std::string seriesUrl = argv[3];
  const std::string siteUrl = seriesUrl.substr(0, seriesUrl.find("/l/s/"));
  QApplication application(argc, argv);
  std::ifstream caFile(argv[4]);
  std::stringstream ca;
  ca << caFile.rdbuf();
  lumiq::TrustExtraCertificates(ca.str());
  // The stalled site would stall the announcement as well and the commands
  // wait for the version gate: that round reads its announcement from an
  // address nobody answers, which lets the gate pass at once.
  const std::string announcementUrl =
      mode == "download" ? siteUrl + "/notice.html" : "https://127.0.0.1:1/notice.html";
  lumiq::Program program({siteUrl, announcementUrl, argv[5]});
  lumiq::MainWindow& window = program.Window();

  auto say = [](const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
  };
  QSocketNotifier closeOrder(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&closeOrder, &QSocketNotifier::activated, [&] {
    closeOrder.setEnabled(false);
    std::printf("%lld\n", static_cast<long long>(MonotonicNs()));
    std::fflush(stdout);
    window.close();
  });
  QTimer receiving;
  QObject::connect(&receiving, &QTimer::timeout, [&] {
    if (program.Manager().Query().state != lumiq::DownloadState::Receiving) return;
    receiving.stop();
    say("receiving");
  });
  QObject::connect(&window, &lumiq::MainWindow::lessonListFilled, [&] {
    if (mode != "download") return;
    window.DownloadAll();
    receiving.start(2);
  });
  QObject::connect(&window.Startup(), &lumiq::StartupSequence::gatePassed, [&] {
    window.findChild<QLineEdit*>(QStringLiteral("编辑框1"))->setText(lumiq::ToQString(seriesUrl));
    window.FetchLessonList();
    if (mode != "download") say("fetching");
  });
  QTimer::singleShot(30000, [&] {
    if (!window.CommandsHeld()) return;
    std::fprintf(stderr, "the commands were still held after 30 s\n");
    std::exit(1);
  });
  return program.Run();
}

class Child final {
 public:
  Child(const char* self, const std::vector<std::string>& args) {
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) Fail("no pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    std::vector<char*> argv{const_cast<char*>(self)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, self, &actions, nullptr, argv.data(), environ) != 0) Fail("no child");
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    close(fromChild[1]);
    order_ = toChild[1];
    lines_ = fdopen(fromChild[0], "r");
  }
  ~Child() {
    if (lines_) std::fclose(lines_);
    if (order_ >= 0) close(order_);
  }

  std::string ReadLine() {
    char line[256];
    if (!std::fgets(line, sizeof line, lines_)) Fail("the child ended early");
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }
  // Orders the close; the seconds from the child's close to its end.
  double CloseAndWait() {
    if (write(order_, "close\n", 6) != 6) Fail("no order");
    const long long closedAt = std::stoll(ReadLine());
    int status = 0;
    if (waitpid(pid_, &status, 0) != pid_) Fail("no end");
    const std::int64_t endedAt = MonotonicNs();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Fail("the child ended with a failure");
    return static_cast<double>(endedAt - closedAt) / 1e9;
  }

 private:
  pid_t pid_ = -1;
  int order_ = -1;
  FILE* lines_ = nullptr;
};

bool AskedForLessons(const lumiq::test::RawHttpServer& server) {
  for (const lumiq::test::RecordedRequest& request : server.Requests()) {
    if (request.Target().starts_with("/api/lesson/series/lessons")) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc > 1 && std::string(argv[1]) == "child") return RunChild(argc, argv);
  const char* self = "/proc/self/exe";
  const std::string selfPath = std::filesystem::read_symlink(self).string();
  lumiq::test::TempDir scratch;
  const std::string caPath = scratch / "ca.pem";
  std::ofstream(caPath) << lumiq::test::TestCa().CertificatePem();
  const int rounds = 9;

  Timings stalledExit{"close during a stalled fetch to end", {}};
  for (int round = 0; round < rounds; ++round) {
    std::atomic<bool> release{false};
    // A fresh server each round, so the request seen is this round's.
    lumiq::test::RawHttpServer stalled([&](const lumiq::test::RecordedRequest&, lumiq::test::RawConnection&) {
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    Child child(selfPath.c_str(), {"child", "fetch", stalled.Url("/l/s/1"), caPath, scratch.Path()});
    if (child.ReadLine() != "fetching") Fail("the child did not fetch");
    while (!AskedForLessons(stalled)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stalledExit.seconds.push_back(child.CloseAndWait());
    release = true;  // the stalled handlers end; the server goes
  }

  lumiq::test::LessonSite site;
  site.AddCourse("slow", "slow", {"a"}, 8 << 20);
  site.ThrottleMedia("/media/slow/1/v.f20.mp4", 1 << 20);
  Timings downloadExit{"close during a download to end", {}};
  for (int round = 0; round < rounds; ++round) {
    lumiq::test::TempDir folder;
    Child child(selfPath.c_str(), {"child", "download", site.SiteUrl() + "/l/s/slow", caPath, folder.Path()});
    if (child.ReadLine() != "receiving") Fail("the child did not download");
    downloadExit.seconds.push_back(child.CloseAndWait());
    if (!std::filesystem::is_empty(folder / "slow"))
      Fail("round " + std::to_string(round) + ": a partial file was left");
  }
  std::printf("each: from the window's close in the child to the child process's end\n");
  stalledExit.Print();
  downloadExit.Print();
  std::printf("goal: under 1000 ms each (before cancellable exchanges: 13-15 s after a stalled fetch)\n");
  return 0;
}
