// Start-up on the real window: the announcement from a local HTTPS page, its
// picture and notes, the status bar's link, and the version gate. This test
// program carries the same version resource as the program (1.0.0.0).
#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QtTest>
#include <memory>

#include "app/Program.h"
#include "app/QtText.h"
#include "app/StartupSequence.h"
#include "net/TlsTrust.h"
#include "tests/support/LessonSite.h"
#include "tests/support/TempDir.h"
#include "tests/support/TlsTestServer.h"

namespace lumiq {
namespace {

struct RecordingShell final : Shell {
  std::vector<std::string> opened;
  void Open(const Text& address) override { opened.push_back(address); }
};

std::string PngBytes() {
  QImage image(120, 30, QImage::Format_RGB32);
  image.fill(QColor(200, 40, 40));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

std::string Block(const std::string& version, const std::string& pictureUrl, const std::string& open,
                  const std::string& update = "https://update.example/get") {
  return "<p>--------</p><p>【最新版本号】" + version +
         "--------</p><p>【更新时间】2026-12-01--------</p><p>【图片地址】" + pictureUrl +
         "--------</p><p>【软件说明】今日更新三门课--------</p><p>【更新地址】" + update +
         "--------</p><p>【adress】" + open + "--------</p><p>----------------</p>";
}

}  // namespace

class StartupTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<test::TlsTestServer> notice_;
  std::string page_;
  std::unique_ptr<test::TempDir> folder_;
  RecordingShell shell_;
  std::unique_ptr<Program> program_;

  void StartProgram(const std::string& announcementUrl) {
    ProgramSettings settings{"https://127.0.0.1:1", announcementUrl, folder_->Path()};
    settings.shell = &shell_;
    program_ = std::make_unique<Program>(std::move(settings));
    program_->Start();
  }
  MainWindow& Window() { return program_->Window(); }
  QString Part(int index) { return Window().Form().statusParts[index]->text(); }
  QMessageBox* Notice() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

 private slots:
  void initTestCase() {
    TrustExtraCertificates(test::TestCa().CertificatePem());
    // The gate closes the window: the later cases' event loops must not take that as the end.
    QApplication::setQuitOnLastWindowClosed(false);
  }

  void init() {
    notice_ = std::make_unique<test::TlsTestServer>();
    notice_->Routes().Get("/notice.html", [this](const httplib::Request&, httplib::Response& response) {
      response.set_content(page_, "text/html; charset=utf-8");
    });
    notice_->Routes().Get("/pic.png", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(PngBytes(), "image/png");
    });
    folder_ = std::make_unique<test::TempDir>();
    shell_.opened.clear();
  }

  void cleanup() {
    program_.reset();
    notice_.reset();
  }

  void theAnnouncementIsShownAndTheGateLetsGo() {
    page_ = Block("1.0.0.0", notice_->Url("/pic.png"), "https://open.example/a");
    StartProgram(notice_->Url("/notice.html"));
    QTRY_VERIFY_WITH_TIMEOUT(program_->Panel().Host() != nullptr, 15000);  // made after the gate
    QCOMPARE(Part(1), QStringLiteral("Lumik课堂全站解析工具1.0.0.0"));
    QCOMPARE(Part(3), QStringLiteral("今日更新三门课"));
    QVERIFY(!Window().Form().pictureBox->pixmap().isNull());
    QCOMPARE(Window().Form().pictureBox->pixmap().size(), QSize(192, 48));  // fitted, its aspect kept
    QCOMPARE(shell_.opened,
             std::vector<std::string>{"https://open.example/a"});  // the gate opens it at every start
    QVERIFY(!program_->Ended());

    // Every left press on the status bar opens it again, on a part or between them.
    QTest::mousePress(Window().Form().statusParts[2], Qt::LeftButton);
    QTest::mousePress(Window().Form().statusBar, Qt::LeftButton, Qt::NoModifier, QPoint(600, 10));
    QTest::mousePress(Window().Form().statusBar, Qt::RightButton, Qt::NoModifier, QPoint(600, 10));
    QCOMPARE(shell_.opened.size(), std::size_t{3});
  }

  void anUnreachablePageLetsStartUpGoOn() {
    StartProgram("https://127.0.0.1:1/notice.html");
    QTRY_VERIFY_WITH_TIMEOUT(program_->Panel().Host() != nullptr, 15000);
    QCOMPARE(Part(1), QStringLiteral("Lumik课堂全站解析工具"));
    QCOMPARE(Part(3), QString());
    QVERIFY(Window().Form().pictureBox->pixmap().isNull());
    QTest::mousePress(Window().Form().statusBar, Qt::LeftButton);
    QVERIFY(shell_.opened.empty());
    QVERIFY(!program_->Ended());
  }

  void onlyWebAddressesReachTheShell_data() {
    QTest::addColumn<QString>("address");
    QTest::newRow("file") << "file:///etc/passwd";
    QTest::newRow("program") << "/usr/bin/xterm";
    QTest::newRow("desktop file") << "/tmp/evil.desktop";
  }

  void onlyWebAddressesReachTheShell() {
    QFETCH(QString, address);
    page_ = Block("1.0.0.0", "", address.toStdString(), address.toStdString());
    StartProgram(notice_->Url("/notice.html"));
    QTRY_VERIFY_WITH_TIMEOUT(program_->Panel().Host() != nullptr, 15000);
    // The page was read: only its address was refused.
    QCOMPARE(Part(3), QStringLiteral("今日更新三门课"));
    QTest::mousePress(Window().Form().statusBar, Qt::LeftButton);
    QVERIFY(shell_.opened.empty());
  }

  void aDifferentVersionAsksAndEnds_data() {
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("yes");
    QTest::newRow("1.0, yes") << "1.0" << true;
    QTest::newRow("1.0.0.0 and a blank, no") << "1.0.0.0 " << false;
    QTest::newRow("2.0.0.0, no") << "2.0.0.0" << false;
  }

  void aDifferentVersionAsksAndEnds() {
    QFETCH(QString, version);
    QFETCH(bool, yes);
    page_ = Block(version.toStdString(), "", "");
    StartProgram(notice_->Url("/notice.html"));
    QTRY_VERIFY_WITH_TIMEOUT(Notice() != nullptr, 15000);
    QMessageBox* notice = Notice();
    QCOMPARE(notice->objectName(), QStringLiteral("版本提示"));
    QVERIFY(notice->text().contains(QStringLiteral("是否")));
    QCOMPARE(notice->windowTitle(), notice->text());
    QCOMPARE(notice->button(QMessageBox::Yes)->text(), QStringLiteral("是"));
    QCOMPARE(notice->button(QMessageBox::No)->text(), QStringLiteral("否"));
    QVERIFY(program_->Panel().Host() == nullptr);  // no panel before the answer
    QTest::mouseClick(notice->button(yes ? QMessageBox::Yes : QMessageBox::No), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(program_->Ended(), 5000);
    QVERIFY(program_->Panel().Host() == nullptr);
    QCOMPARE(shell_.opened,
             yes ? std::vector<std::string>{"https://update.example/get"} : std::vector<std::string>{});
  }

  // The lesson list is usable while the announcement still loads.
  void theListWorksWhileTheAnnouncementLoads() {
    auto release = std::make_shared<std::atomic<bool>>(false);
    struct Release {
      std::shared_ptr<std::atomic<bool>> flag;
      ~Release() { *flag = true; }
    } releaseAtEnd{release};
    notice_->Routes().Get("/slow.html", [release](const httplib::Request&, httplib::Response& response) {
      while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      response.set_content("", "text/html");
    });
    test::LessonSite site;
    site.SetAnswer("s", test::LessonSite::LessonsAnswer(2));
    ProgramSettings settings{site.SiteUrl(), notice_->Url("/slow.html"), folder_->Path()};
    settings.shell = &shell_;
    program_ = std::make_unique<Program>(std::move(settings));
    program_->Start();
    Window().findChild<QLineEdit*>(QStringLiteral("编辑框1"))->setText(ToQString(site.SiteUrl() + "/l/s/s"));
    QSignalSpy filled(&Window(), &MainWindow::lessonListFilled);
    Window().FetchLessonList();
    QVERIFY(filled.wait(15000));
    QCOMPARE(Window().LessonList()->RowCount(), 2);
    QVERIFY(program_->Panel().Host() == nullptr);
    program_.reset();  // closing meanwhile cancels the announcement
  }

  void theStatusPartsTouch() {
    StartProgram("https://127.0.0.1:1/notice.html");
    const auto& parts = Window().Form().statusParts;
    QCOMPARE(parts[0]->geometry(), QRect(0, 0, 80, 20));
    QCOMPARE(parts[1]->geometry(), QRect(80, 0, 200, 20));
    QCOMPARE(parts[2]->geometry(), QRect(280, 0, 80, 20));
    QCOMPARE(parts[3]->geometry(), QRect(360, 0, 511, 20));
  }
};

}  // namespace lumiq

QTEST_MAIN(lumiq::StartupTest)
#include "StartupTest.moc"
