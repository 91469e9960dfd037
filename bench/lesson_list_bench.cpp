// The window fetching a 10,000- and a 100,000-lesson answer from a local
// HTTPS site, beside the bare request and parse of the same answer:
//   window: in the process, from the click (FetchLessonList) to the list's
//           "filled" signal, the last row then checked against the answer;
//   bare:   FetchLessons, the request, the parse and the reads, on the same
//           thread, its list checked the same way.
// And, in a run of its own each round, the longest stretch in which the
// window thread processed no events (a zero timer that fires on every turn
// of its event loop), one figure per round; beside it the window thread's own work in that round's busiest
// stretch (its CPU time between two turns), which a loaded machine cannot
// inflate. With LUMIQ_BENCH_TRACE=MS, each event that takes the window thread
// more than MS ms of its own time, or 8 ms of wall time, is printed, and every
// stretch over 10 ms: where a long stretch comes from.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "app/Program.h"
#include "app/QtText.h"
#include "bench/BenchStats.h"
#include "lessons/LessonFetch.h"
#include "net/TlsTrust.h"
#include "tests/support/LessonSite.h"
#include "text/CharsetConvert.h"

namespace {

const char* const kTrace = std::getenv("LUMIQ_BENCH_TRACE");

double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

class TracingApplication final : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    if (!kTrace) return QApplication::notify(receiver, event);
    QElapsedTimer clock;
    clock.start();
    const double cpuStart = ThreadCpuMs();
    const int type = event->type();
    const char* name = receiver->metaObject()->className();
    const char* parent = receiver->parent() ? receiver->parent()->metaObject()->className() : "-";
    bool handled = QApplication::notify(receiver, event);
    const double cpu = ThreadCpuMs() - cpuStart;
    if (clock.nsecsElapsed() > 8'000'000 || cpu > std::atof(kTrace))
      std::fprintf(stderr, "%6.1f ms (%5.1f ms of the thread's own time): event %d to %s of %s\n",
                   static_cast<double>(clock.nsecsElapsed()) / 1e6, cpu, type, name, parent);
    return handled;
  }
};

[[noreturn]] void Fail(int round, const char* what) {
  std::fprintf(stderr, "round %d: %s; no figures\n", round, what);
  std::exit(1);
}

// The name the site gives its last lesson, as the list holds it (GBK).
lumiq::Text LastName(int lessons) {
  return lumiq::Utf8ToGbk("\xE7\xAC\xAC" + std::to_string(lessons) + "\xE8\xAF\xBE \xE4\xB8\xAD\xE6\x96\x87");
}

void CheckRows(lumiq::MainWindow& window, int lessons, int round) {
  lumiq::LessonTable* list = window.LessonList();
  if (list->RowCount() != lessons) Fail(round, "another number of rows");
  if (list->Cell(lessons - 1, lumiq::LessonTable::IndexColumn) != std::to_string(lessons) ||
      list->Cell(lessons - 1, lumiq::LessonTable::NameColumn) != LastName(lessons))
    Fail(round, "the last row is not the last lesson");
}

// One size of answer, window and bare fetch interleaved; the ratio of the medians.
double Measure(lumiq::test::LessonSite& site, lumiq::MainWindow& window, int lessons, int rounds) {
  const std::string seriesId = "big" + std::to_string(lessons);
  site.SetAnswer(seriesId, lumiq::test::LessonSite::LessonsAnswer(lessons));
  window.findChild<QLineEdit*>(QStringLiteral("编辑框1"))
      ->setText(lumiq::ToQString(site.SiteUrl()) + "/l/s/" + QString::fromStdString(seriesId));

  // A timer that fires whenever the event loop turns: the gap between two
  // firings is how long the window went without processing events.
  QElapsedTimer sinceTick;
  double longestGap = 0;  // in the current round, seconds
  double cpuAtTick = 0;   // the thread's own time at the last turn, ms
  double busiestGap = 0;  // the thread's own time in the round's busiest stretch, seconds
  QTimer ticker;
  ticker.setInterval(0);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const double gap = static_cast<double>(sinceTick.nsecsElapsed()) / 1e9;
    const double cpuNow = ThreadCpuMs();
    if (kTrace && gap > 0.010)
      std::fprintf(stderr, "stretch %.1f ms, %.1f ms of them the thread's own time\n", gap * 1e3,
                   cpuNow - cpuAtTick);
    longestGap = std::max(longestGap, gap);
    busiestGap = std::max(busiestGap, (cpuNow - cpuAtTick) / 1e3);
    cpuAtTick = cpuNow;
    sinceTick.restart();
  });
  Timings stretches{"longest stretch per round", {}};
  Timings ownWork{"own work in the busiest stretch", {}};

  Timings window_{"window: click to last row", {}};
  Timings bare{"bare request + parse + reads", {}};
  // One fill first, not measured: the first paint of Chinese text loads the
  // font's glyphs once for the whole run.
  {
    QSignalSpy warm(&window, &lumiq::MainWindow::lessonListFilled);
    window.FetchLessonList();
    warm.wait(60000);
  }
  // Three runs a round, the order rotating: the window timed, the bare fetch
  // timed, and the window watched for stretches. The zero timer keeps the
  // window thread spinning, which would take a core from the fetch: the
  // watched run is not timed.
  for (int round = 0; round < rounds; ++round) {
    for (int side = 0; side < 3; ++side) {
      const int kind = (side + round) % 3;
      QElapsedTimer clock;
      clock.start();
      if (kind == 0) {
        QSignalSpy filled(&window, &lumiq::MainWindow::lessonListFilled);
        window.FetchLessonList();
        if (!filled.wait(60000)) Fail(round, "the list was not filled");
        window_.seconds.push_back(clock.nsecsElapsed() / 1e9);
        CheckRows(window, lessons, round);
      } else if (kind == 1) {
        QSignalSpy filled(&window, &lumiq::MainWindow::lessonListFilled);
        longestGap = busiestGap = 0;
        cpuAtTick = ThreadCpuMs();
        sinceTick.start();
        ticker.start();
        window.FetchLessonList();
        if (!filled.wait(60000)) Fail(round, "the list was not filled");
        // What the fill leaves behind for the next turns of the loop counts too.
        QEventLoop settle;
        QTimer::singleShot(50, &settle, &QEventLoop::quit);
        settle.exec();
        ticker.stop();
        CheckRows(window, lessons, round);
        stretches.seconds.push_back(longestGap);
        ownWork.seconds.push_back(busiestGap);
      } else {
        auto listed = lumiq::FetchLessons(site.SiteUrl(), seriesId);
        bare.seconds.push_back(clock.nsecsElapsed() / 1e9);
        if (listed.size() != static_cast<std::size_t>(lessons) || listed.back().name != LastName(lessons))
          Fail(round, "the bare fetch listed other lessons");
      }
    }
  }
  std::printf("answer: %d lessons\n", lessons);
  window_.Print();
  bare.Print();
  const double ratio = window_.Median() / bare.Median();
  std::printf("ratio window/bare (median): %.2f   (goal: at most 1.5)\n", ratio);
  stretches.Print();
  ownWork.Print();
  std::printf("longest stretch: median %.0f ms, max %.0f ms (goal: median at most 16)\n\n",
              stretches.Median() * 1e3,
              *std::max_element(stretches.seconds.begin(), stretches.seconds.end()) * 1e3);
  return ratio;
}

}  // namespace

int main(int argc, char* argv[]) {
  TracingApplication application(argc, argv);
  lumiq::TrustExtraCertificates(lumiq::test::TestCa().CertificatePem());
  lumiq::test::LessonSite site;
  lumiq::Program program({site.SiteUrl(), site.SiteUrl() + "/notice.html", "/tmp"});
  lumiq::MainWindow& window = program.Window();
  window.show();
  Measure(site, window, 10000, 9);
  Measure(site, window, 100000, 5);
  return 0;
}
