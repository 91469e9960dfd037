// The exit routine of the whole program: closing the window while an exchange
// waits for a site that never finishes its answer, and the signals that end the program.
#include <signal.h>

#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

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

// Fires once, after the given time, unless it goes first.
class Watchdog final {
 public:
  explicit Watchdog(std::chrono::seconds after)
      : thread_([this, after] {
          std::unique_lock guard(lock_);
          if (!wake_.wait_for(guard, after, [this] { return gone_; })) fired_ = true;
        }) {}
  ~Watchdog() {
    {
      std::lock_guard guard(lock_);
      gone_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  bool Fired() const { return fired_; }

 private:
  std::mutex lock_;
  std::condition_variable wake_;
  bool gone_ = false;
  std::atomic<bool> fired_{false};
  std::thread thread_;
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
  // The server answers a byte at a time and never finishes, so the window's
  // own limit (15 s without data) never ends an exchange: only a cancelled
  // exchange lets the exit routine return. A watchdog ends the trickle after
  // a minute; an exit that waited for it fails. The commands wait for the
  // version gate: while the announcement trickles, "获取列表" asks nothing;
  // with the announcement unreachable the gate lets go and the fetch trickles.
  void closingDuringATricklingExchangeEndsEveryWorker_data() {
    QTest::addColumn<bool>("announcementStalls");
    QTest::addColumn<QStringList>("workers");
    QTest::newRow("the announcement") << true << QStringList({"lumiq-notice"});
    QTest::newRow("the lesson list") << false << QStringList({"lumiq-fetch"});
  }

  void closingDuringATricklingExchangeEndsEveryWorker() {
    QFETCH(bool, announcementStalls);
    QFETCH(QStringList, workers);
    Watchdog watchdog(std::chrono::seconds(60));
    test::RawHttpServer stalled([&](const test::RecordedRequest&, test::RawConnection& connection) {
      if (!connection.Write("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n")) return;
      while (!watchdog.Fired() && connection.Write(" "))
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    });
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
    QVERIFY2(!watchdog.Fired(), "the exit waited for the trickle's end: the exchanges were not cancelled");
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
