// "全部下载" through the real window (offscreen): a course whose lessons are
// served by the nginx the script started, saved into the folder it names.
// Prints the seconds from the click to the last lesson's "已经完成".
//   course_bench BASE_URL LESSONS PROGRAM_FOLDER
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <cstdio>

#include "app/Program.h"
#include "app/QtText.h"
#include "net/TlsTrust.h"
#include "tests/support/LessonSite.h"

int main(int argc, char* argv[]) {
  if (argc != 4) return 2;
  QApplication application(argc, argv);
  lumiq::TrustExtraCertificates(lumiq::test::TestCa().CertificatePem());
  const std::string base = argv[1];
  const int lessons = std::atoi(argv[2]);
  lumiq::test::LessonSite site;
  std::string json = "{\"code\":0,\"data\":{\"items\":[";
  for (int i = 1; i <= lessons; ++i) {
    if (i > 1) json += ',';
    json += "{\"name\":\"lesson " + std::to_string(i) + "\",\"video_voice_url\":\"" + base + "/lesson" +
            std::to_string(i) + "/v.f1020.mp3\"}";
  }
  site.SetAnswer("bench", json + "]}}");
  site.SetTitle("bench", "course");

  lumiq::Program program({site.SiteUrl(), site.SiteUrl() + "/notice.html", argv[3]});
  program.Start();
  lumiq::MainWindow& window = program.Window();
  // Until the version gate has let start-up go on.
  if (!QTest::qWaitFor([&] { return !window.CommandsHeld(); }, 30000)) {
    std::fprintf(stderr, "the commands were still held after 30 s\n");
    return 1;
  }
  window.findChild<QLineEdit*>(QStringLiteral("编辑框1"))
      ->setText(lumiq::ToQString(site.SiteUrl() + "/l/s/bench"));
  QSignalSpy filled(&window, &lumiq::MainWindow::lessonListFilled);
  window.FetchLessonList();
  if (!filled.wait(30000) || window.LessonList()->RowCount() != lessons) return 1;

  QSignalSpy finished(&window.Commands(), &lumiq::CourseCommands::downloadAllFinished);
  QElapsedTimer clock;
  clock.start();
  window.DownloadAll();
  if (!finished.wait(600000)) return 1;
  std::printf("%.6f\n", clock.nsecsElapsed() / 1e9);
  for (int row = 0; row < lessons; ++row) {
    if (window.LessonList()->Cell(row, lumiq::LessonTable::StatusColumn) != lumiq::FinishedText()) return 1;
  }
  return 0;
}
