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
  // exchange lets the exit routine return in time.
  void closingDuringAStalledFetchEndsEveryWorker() {
    std::atomic<bool> release{false};
    test::RawHttpServer stalled([&](const test::RecordedRequest&, test::RawConnection&) {
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    Release releaseAtEnd{release};
    {
      Program program({stalled.Url(""), stalled.Url("/notice.html"), "/tmp"});
      program.Start();
      MainWindow& window = program.Window();
      window.findChild<QLineEdit*>(QStringLiteral("编辑框1"))->setText(ToQString(stalled.Url("/l/s/42")));
      QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("按钮1")), Qt::LeftButton);
      // The announcement waits on the same server: two exchanges stall.
      QTRY_COMPARE_WITH_TIMEOUT(static_cast<int>(stalled.Requests().size()), 2, 5000);
      QVERIFY(window.FetchRunning());
      QStringList threads = ProgramThreads();
      threads.sort();
      QCOMPARE(threads, QStringList({"lumiq-fetch", "lumiq-notice"}));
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
