// "全部下载" through outages of the network and a full disk, on the real
// window offscreen: the media go through a gate in front of a local HTTPS
// course site, which fails in one shape until the test opens it. The engine
// makes no retries of its own here, so only the queue's waiting for the
// network can save the lessons; its back-off is shortened by the test.
//
// The disk fills for files whose name holds "disk-full" while the test says
// so: this program's own pwrite stands in for the file system's.
#include <sys/syscall.h>
#include <unistd.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <atomic>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <map>
#include <memory>

#include "app/Program.h"
#include "app/QtText.h"
#include "net/TlsTrust.h"
#include "tests/support/LessonSite.h"
#include "tests/support/OutageGate.h"
#include "tests/support/TempDir.h"

namespace {

std::atomic<bool> diskFull{false};

bool MarkedFull(int fd) {
  if (!diskFull) return false;
  char link[64];
  char target[PATH_MAX] = {};
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t length = readlink(link, target, sizeof target - 1);
  return length > 0 &&
         std::string(target, static_cast<std::size_t>(length)).find("disk-full") != std::string::npos;
}

}  // namespace

extern "C" ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
  if (MarkedFull(fd)) {
    errno = ENOSPC;
    return -1;
  }
  return static_cast<ssize_t>(syscall(SYS_pwrite64, fd, data, size, offset));
}

extern "C" ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset) {
  return pwrite(fd, data, size, static_cast<off_t>(offset));
}

namespace lumiq {

class DownloadOutageTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<test::LessonSite> site_;
  std::unique_ptr<test::TempDir> folder_;
  std::unique_ptr<Program> program_;
  // Every text each row's status went through, in order, by row id.
  std::map<std::uint64_t, QStringList> shown_;

  MainWindow& Window() { return program_->Window(); }
  LessonTable* List() { return Window().LessonList(); }

  int SitePort() const { return std::stoi(site_->SiteUrl().substr(site_->SiteUrl().rfind(':') + 1)); }

  // A course whose media addresses go to `mediaPort`, with the paths the site serves them under.
  void AddCourse(const std::string& series, const std::vector<std::string>& names, int mediaPort) {
    site_->AddCourse(series, "断网课", names, 300000);
    std::vector<std::string> addresses;
    for (std::size_t n = 1; n <= names.size(); ++n)
      addresses.push_back("https://127.0.0.1:" + std::to_string(mediaPort) + "/media/" + series + "/" +
                          std::to_string(n) + "/v.f1020.mp3");
    site_->SetAnswer(series, standin::CourseSite::LessonsAnswer(names, addresses));
  }

  void Fetch(const std::string& series) {
    Window()
        .findChild<QLineEdit*>(QStringLiteral("编辑框1"))
        ->setText(ToQString(site_->SiteUrl() + "/l/s/" + series));
    QSignalSpy filled(&Window(), &MainWindow::lessonListFilled);
    QTest::mouseClick(Window().findChild<QPushButton*>(QStringLiteral("按钮1")), Qt::LeftButton);
    QVERIFY(filled.wait(15000));
    shown_.clear();
  }

  // Runs a command until its run has gone over every row.
  template <typename Signal>
  bool RunToEnd(QAction* action, Signal finishedSignal) {
    QSignalSpy finished(&Window().Commands(), finishedSignal);
    action->trigger();
    return finished.wait(60000);
  }

  QStringList Statuses() {
    QStringList texts;
    for (int row = 0; row < List()->RowCount(); ++row)
      texts << ToQString(List()->Cell(row, LessonTable::StatusColumn));
    return texts;
  }

  void ExpectSavedWhole(const std::string& series, const std::vector<std::string>& names) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(*folder_ / "断网课"))
      files.push_back(entry.path().filename());
    std::sort(files.begin(), files.end());
    std::vector<std::string> expected;
    for (const std::string& name : names) expected.push_back(name + ".mp4");
    std::sort(expected.begin(), expected.end());
    QCOMPARE(files, expected);
    for (std::size_t n = 1; n <= names.size(); ++n) {
      QVERIFY2(test::ReadWholeFile(*folder_ / ("断网课/" + names[n - 1] + ".mp4")) ==
                   site_->LessonBytes(series, static_cast<int>(n), "v.f20.mp4"),
               names[n - 1].c_str());
    }
  }

 private slots:
  void initTestCase() { TrustExtraCertificates(test::TestCa().CertificatePem()); }

  void init() {
    site_ = std::make_unique<test::LessonSite>();
    folder_ = std::make_unique<test::TempDir>();
    ProgramSettings settings{site_->SiteUrl(), site_->SiteUrl() + "/notice.html", folder_->Path(),
                             DownloadTuning{1000, 20, 0, 1}};
    settings.networkWaits = {{std::chrono::milliseconds(50), std::chrono::milliseconds(100)},
                             std::chrono::minutes(5)};
    program_ = std::make_unique<Program>(std::move(settings));
    program_->Start();
    QVERIFY(QTest::qWaitForWindowExposed(&Window()));
    QTRY_VERIFY_WITH_TIMEOUT(!Window().CommandsHeld(), 15000);  // the version gate has let start-up go on
    connect(List()->Lessons(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) {
              for (int row = from.row(); row <= to.row(); ++row) {
                QString text = ToQString(List()->Cell(row, LessonTable::StatusColumn));
                QStringList& texts = shown_[List()->IdOf(row)];
                if (texts.isEmpty() || texts.back() != text) texts << text;
              }
            });
  }

  void cleanup() {
    diskFull = false;
    program_.reset();
    folder_.reset();
    site_.reset();
  }

  void everyOutageShapeIsRiddenOut_data() {
    QTest::addColumn<int>("shape");
    QTest::newRow("connection refused") << int(test::Outage::Refused);
    QTest::newRow("stall in mid-body") << int(test::Outage::Stall);
    QTest::newRow("cut in mid-body") << int(test::Outage::CutMidBody);
    QTest::newRow("reset during the TLS handshake") << int(test::Outage::HandshakeReset);
  }

  // The outage lasts until the first lesson has waited for the network twice.
  void everyOutageShapeIsRiddenOut() {
    QFETCH(int, shape);
    test::OutageGate gate(SitePort(), static_cast<test::Outage>(shape), 60000);
    const std::vector<std::string> names = {"一", "二", "三"};
    AddCourse("o", names, gate.Port());
    Fetch("o");
    int waits = 0;
    QObject watching;  // goes before the gate
    connect(List()->Lessons(), &QAbstractItemModel::dataChanged, &watching, [&] {
      if (!shown_.empty() && shown_.begin()->second.count(QStringLiteral("等待网络")) > waits && ++waits == 2)
        gate.Open();
    });
    QSignalSpy finished(&Window().Commands(), &CourseCommands::downloadAllFinished);
    QTest::mouseClick(Window().findChild<QPushButton*>(QStringLiteral("按钮3")), Qt::LeftButton);
    QVERIFY(finished.wait(60000));
    QCOMPARE(Statuses(), QStringList({"已经完成", "已经完成", "已经完成"}));
    QCOMPARE(waits, 2);
    if (shape != int(test::Outage::Refused)) QVERIFY(gate.Faults() >= 2);
    ExpectSavedWhole("o", names);
  }

  // A full disk ends the run: the failing row and every row after it fail,
  // and "重新下载失败项" fetches just those once there is room again.
  void aFullDiskEndsTheRunAndTheFailedRowsAreRetried() {
    const std::vector<std::string> names = {"一", "disk-full 二", "三", "四"};
    AddCourse("d", names, SitePort());
    Fetch("d");
    diskFull = true;
    QSignalSpy allFinished(&Window().Commands(), &CourseCommands::downloadAllFinished);
    QTest::mouseClick(Window().findChild<QPushButton*>(QStringLiteral("按钮3")), Qt::LeftButton);
    QVERIFY(allFinished.wait(60000));
    QCOMPARE(Statuses(), QStringList({"已经完成", "下载失败", "下载失败", "下载失败"}));
    QCOMPARE(shown_[List()->IdOf(2)], QStringList({"下载失败"}));  // never started

    diskFull = false;
    QVERIFY(RunToEnd(Window().Form().downloadFailedAction, &CourseCommands::downloadFailedFinished));
    QCOMPARE(Statuses(), QStringList({"已经完成", "已经完成", "已经完成", "已经完成"}));
    ExpectSavedWhole("d", names);  // the lesson saved before is not saved again under a numbered name
  }
};

}  // namespace lumiq

QTEST_MAIN(lumiq::DownloadOutageTest)
#include "DownloadOutageTest.moc"
