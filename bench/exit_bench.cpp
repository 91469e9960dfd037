// How long the program takes to end once its window is closed while the
// lesson list is still being fetched from a site that never answers: from the
// close to the end of the exit routine.
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <atomic>
#include <cstdio>
#include <thread>

#include "app/Program.h"
#include "app/QtText.h"
#include "bench/BenchStats.h"
#include "tests/support/RawHttpServer.h"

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
          lumiq::ProgramSettings{stalled.Url(""), stalled.Url("/notice.html"), "/tmp"});
      program->Start();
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
  exit.Print();
  std::printf("goal: under 1000 ms (before cancellable exchanges: 13-15 s)\n");
  return 0;
}
