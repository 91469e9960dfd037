// The exit routine of the whole program: closing the window while an exchange
// waits for a site that never answers, and the signals that end the program.
#include <signal.h>

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>
#include <atomic>
#include <filesystem>
#include <fstream>

#include "app/Program.h"
#include "app/QtText.h"
#include "tests/support/RawHttpServer.h"

namespace lumiq {
namespace {

// The program's own threads carry names beginning "lumiq-".
QStringList ProgramThreads() {
  QStringList names;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(entry.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.rfind("lumiq-", 0) == 0) names << QString::fromStdString(name);
  }
  return names;
}

// Lets a stalled server's handler go, also when a check fails early.
struct Release {
  std::atomic<bool>& flag;
  ~Release() { flag = true; }
};

// True once the process catches `signal` (its handler is installed).
bool Catches(qint64 pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1;
  }
  return false;
}

}  // namespace

class ProgramExitTest : public QObject {
  Q_OBJECT

 private slots:
  // The server takes the request and never answers; the window's own
  // time-out (15 s) lies beyond this test's limit, so only a cancelled
  // exchange lets the exit routine return in time. The commands wait for the
  // version gate: while the announcement stalls, "获取列表" asks nothing; with
  // the announcement unreachable the gate lets go and the fetch stalls.
  void closingDuringAStalledExchangeEndsEveryWorker_data() {
    QTest::addColumn<bool>("announcementStalls");
    QTest::addColumn<QStringList>("workers");
    QTest::newRow("the announcement") << true << QStringList({"lumiq-notice"});
    QTest::newRow("the lesson list") << false << QStringList({"lumiq-fetch"});
  }

  void closingDuringAStalledExchangeEndsEveryWorker() {
    QFETCH(bool, announcementStalls);
    QFETCH(QStringList, workers);
    std::atomic<bool> release{false};
    test::RawHttpServer stalled([&](const test::RecordedRequest&, test::RawConnection&) {
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    Release releaseAtEnd{release};
    {
      Program program({stalled.Url(""),
                       announcementStalls ? stalled.Url("/notice.html") : "https://127.0.0.1:1/notice.html",
                       "/tmp"});
      program.Start();
      MainWindow& window = program.Window();
      if (!announcementStalls) QTRY_VERIFY_WITH_TIMEOUT(!window.CommandsHeld(), 15000);
      window.findChild<QLineEdit*>(QStringLiteral("编辑框1"))->setText(ToQString(stalled.Url("/l/s/42")));
      window.FetchLessonList();
      QTRY_COMPARE_WITH_TIMEOUT(static_cast<int>(stalled.Requests().size()), 1, 5000);
      QCOMPARE(window.FetchRunning(), !announcementStalls);
      QStringList threads = ProgramThreads();
      threads.sort();
      QCOMPARE(threads, workers);
      window.close();
    }
    QCOMPARE(ProgramThreads(), QStringList());
  }

  void signalsEndTheProgramThroughItsExit_data() {
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
  }

  void signalsEndTheProgramThroughItsExit() {
    QFETCH(int, signal);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(LUMIQ_PROGRAM_FILE), {});
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(Catches(program.processId(), signal), 20000);
    ::kill(static_cast<pid_t>(program.processId()), signal);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
  }
};

}  // namespace lumiq

QTEST_MAIN(lumiq::ProgramExitTest)
#include "ProgramExitTest.moc"
