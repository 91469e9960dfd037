// "全部下载" through the real window (offscreen): a course whose lessons are
// served by the nginx the script started, saved into the folder it names.
// The program's start-up (announcement, version gate, media panel) and the
// list's fetch end before the clock starts. Prints the seconds from the call
// of DownloadAll() to the command's end (the course title fetch, the course
// folder, every lesson); fails unless every row reads "已经完成". The script
// compares the files with the served ones.
//   course_bench BASE_URL LESSONS PROGRAM_FOLDER
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <cstdio>

#include "app/Program.h"
#include "app/QtText.h"
#include "app/StartupSequence.h"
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
  lumiq::MainWindow& window = program.Window();
  QSignalSpy gate(&window.Startup(), &lumiq::StartupSequence::gatePassed);
  program.Start();
  // The commands wait for the version gate.
  if (gate.isEmpty() && !gate.wait(30000)) {
    std::fprintf(stderr, "the version gate did not let start-up go on within 30 s\n");
    return 1;
  }
  window.findChild<QLineEdit*>(QStringLiteral("编辑框1"))
      ->setText(lumiq::ToQString(site.SiteUrl() + "/l/s/bench"));
  QSignalSpy filled(&window, &lumiq::MainWindow::lessonListFilled);
  window.FetchLessonList();
  if (!filled.wait(30000) || window.LessonList()->RowCount() != lessons) return 1;
  QTest::qWait(300);  // the media panel's player settles in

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
