// How long the program takes to end once its window is closed while the
// lesson list is still being fetched from a site that never answers: from the
// close to the end of the exit routine.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "app/Program.h"
#include "app/QtText.h"
#include "bench/BenchStats.h"
#include "net/TlsTrust.h"
#include "tests/support/LessonSite.h"
#include "tests/support/RawHttpServer.h"
#include "tests/support/TempDir.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  std::atomic<bool> release{false};
  lumiq::test::RawHttpServer stalled([&](const lumiq::test::RecordedRequest&, lumiq::test::RawConnection&) {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  });

  Timings exit{"close during a stalled fetch to exit", {}};
  const int rounds = 9;
  for (int round = 0; round < rounds; ++round) {
    const std::size_t asked = stalled.Requests().size();
    QElapsedTimer clock;
    {
      auto program = std::make_unique<lumiq::Program>(
          lumiq::ProgramSettings{stalled.Url(""), "https://127.0.0.1:1/notice.html", "/tmp"});
      program->Start();
      // The unreachable page lets the gate pass.
      if (!QTest::qWaitFor([&] { return !program->Window().CommandsHeld(); }, 30000)) {
        std::fprintf(stderr, "the commands were still held after 30 s\n");
        release = true;
        return 1;
      }
      program->Window()
          .findChild<QLineEdit*>(QStringLiteral("编辑框1"))
          ->setText(lumiq::ToQString(stalled.Url("/l/s/1")));
      program->Window().FetchLessonList();
      while (stalled.Requests().size() == asked) QTest::qWait(5);
      clock.start();
      program->Window().close();
      QCoreApplication::processEvents();
      program.reset();
    }
    exit.seconds.push_back(clock.nsecsElapsed() / 1e9);
  }
  release = true;

  // The same while "全部下载" is saving a lesson the site sends slowly.
  lumiq::TrustExtraCertificates(lumiq::test::TestCa().CertificatePem());
  lumiq::test::LessonSite site;
  site.AddCourse("slow", "slow", {"a"}, 8 << 20);
  site.ThrottleMedia("/media/slow/1/v.f20.mp4", 1 << 20);
  lumiq::test::TempDir folder;
  Timings duringDownload{"close during a download to exit", {}};
  for (int round = 0; round < rounds; ++round) {
    QElapsedTimer clock;
    {
      auto program = std::make_unique<lumiq::Program>(
          lumiq::ProgramSettings{site.SiteUrl(), site.SiteUrl() + "/notice.html", folder.Path()});
      program->Start();
      lumiq::MainWindow& window = program->Window();
      if (!QTest::qWaitFor([&] { return !window.CommandsHeld(); }, 30000)) {
        std::fprintf(stderr, "the commands were still held after 30 s\n");
        return 1;
      }
      window.findChild<QLineEdit*>(QStringLiteral("编辑框1"))
          ->setText(lumiq::ToQString(site.SiteUrl() + "/l/s/slow"));
      QSignalSpy filled(&window, &lumiq::MainWindow::lessonListFilled);
      window.FetchLessonList();
      filled.wait(30000);
      window.DownloadAll();
      while (program->Manager().Query().state != lumiq::DownloadState::Receiving) QTest::qWait(5);
      clock.start();
      window.close();
      QCoreApplication::processEvents();
      program.reset();
    }
    duringDownload.seconds.push_back(clock.nsecsElapsed() / 1e9);
    if (!std::filesystem::is_empty(folder / "slow"))
      std::printf("round %d: a partial file was left\n", round);
  }
  exit.Print();
  duringDownload.Print();
  std::printf("goal: under 1000 ms each (before cancellable exchanges: 13-15 s after a stalled fetch)\n");
  return 0;
}
