// The window fetching a 10,000-lesson answer from a local HTTPS site: time
// until the last row is listed, beside the bare request and parse of the same
// answer, and the longest stretch in which the window processed no events.
#include <QApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <cstdio>

#include "app/Program.h"
#include "app/QtText.h"
#include "bench/BenchStats.h"
#include "lessons/LessonFetch.h"
#include "net/TlsTrust.h"
#include "tests/support/LessonSite.h"

namespace {

// One size of answer, window and bare fetch interleaved; the ratio of the medians.
double Measure(lumiq::test::LessonSite& site, lumiq::MainWindow& window, int lessons, int rounds) {
  const std::string seriesId = "big" + std::to_string(lessons);
  site.SetAnswer(seriesId, lumiq::test::LessonSite::LessonsAnswer(lessons));
  window.findChild<QLineEdit*>(QStringLiteral("编辑框1"))
      ->setText(lumiq::ToQString(site.SiteUrl()) + "/l/s/" + QString::fromStdString(seriesId));

  // A timer that fires whenever the event loop turns: the gap between two
  // firings is how long the window went without processing events.
  QElapsedTimer sinceTick;
  qint64 longestGap = 0;
  QTimer ticker;
  ticker.setInterval(0);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    longestGap = std::max(longestGap, sinceTick.elapsed());
    sinceTick.restart();
  });

  Timings window_{"window: click to last row", {}};
  Timings bare{"bare request + parse + reads", {}};
  // One fill first, not measured: the first paint of Chinese text loads the
  // font's glyphs once for the whole run.
  {
    QSignalSpy warm(&window, &lumiq::MainWindow::lessonListFilled);
    window.FetchLessonList();
    warm.wait(60000);
  }
  for (int round = 0; round < rounds; ++round) {
    for (int side = 0; side < 2; ++side) {
      bool windowNow = (side + round) % 2 == 0;
      QElapsedTimer clock;
      clock.start();
      if (windowNow) {
        QSignalSpy filled(&window, &lumiq::MainWindow::lessonListFilled);
        sinceTick.start();
        ticker.start();
        window.FetchLessonList();
        filled.wait(60000);
        ticker.stop();
        if (window.LessonList()->RowCount() != lessons)
          std::printf("round %d: %d rows!\n", round, window.LessonList()->RowCount());
        window_.seconds.push_back(clock.nsecsElapsed() / 1e9);
      } else {
        auto listed = lumiq::FetchLessons(site.SiteUrl(), seriesId);
        bare.seconds.push_back(clock.nsecsElapsed() / 1e9);
        if (listed.size() != static_cast<std::size_t>(lessons))
          std::printf("bare fetch listed %zu\n", listed.size());
      }
    }
  }
  std::printf("answer: %d lessons\n", lessons);
  window_.Print();
  bare.Print();
  const double ratio = window_.Median() / bare.Median();
  std::printf("ratio window/bare (median): %.2f   (goal: at most 1.5)\n", ratio);
  std::printf("longest stretch without event processing: %lld ms (goal: at most 16)\n\n",
              static_cast<long long>(longestGap));
  return ratio;
}

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  lumiq::TrustExtraCertificates(lumiq::test::TestCa().CertificatePem());
  lumiq::test::LessonSite site;
  lumiq::Program program({site.SiteUrl(), site.SiteUrl() + "/notice.html", "/tmp"});
  lumiq::MainWindow& window = program.Window();
  window.show();
  Measure(site, window, 10000, 9);
  Measure(site, window, 100000, 5);
  return 0;
}
