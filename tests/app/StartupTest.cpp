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
#include <set>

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
                  const std::string& update = "https://update.example/get",
                  const std::string& notes = "今日更新三门课") {
  return "<p>--------</p><p>【最新版本号】" + version +
         "--------</p><p>【更新时间】2026-12-01--------</p><p>【图片地址】" + pictureUrl +
         "--------</p><p>【软件说明】" + notes + "--------</p><p>【更新地址】" + update +
         "--------</p><p>【adress】" + open + "--------</p><p>----------------</p>";
}

// Counts the mouse presses that reach any widget of one window: a window
// blocked by a modal box gets none.
struct PressCounter final : QObject {
  explicit PressCounter(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
  ~PressCounter() override { qApp->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::MouseButtonPress && widget && widget->window() == window_) ++presses;
    return false;
  }
  QWidget* window_;
  int presses = 0;
};

// Clicks a control through its window's platform window, as a user's click
// arrives: a modal box blocks it (a click on the widget itself would not be).
void ClickThroughWindow(QWidget* control) {
  QWidget* window = control->window();
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                    control->mapTo(window, control->rect().center()));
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

  void StartProgram(const std::string& announcementUrl, const std::string& siteUrl = "https://127.0.0.1:1") {
    ProgramSettings settings{siteUrl, announcementUrl, folder_->Path()};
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
    QTRY_VERIFY_WITH_TIMEOUT(!Window().Form().pictureBox->pixmap().isNull(), 15000);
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
    test::LessonSite site;
    site.SetAnswer("s", test::LessonSite::LessonsAnswer(2));
    StartProgram(notice_->Url("/notice.html"), site.SiteUrl());
    Window().Form().addressBox->setText(ToQString(site.SiteUrl() + "/l/s/s"));
    QTRY_VERIFY_WITH_TIMEOUT(Notice() != nullptr, 15000);
    QMessageBox* notice = Notice();
    QCOMPARE(notice->windowModality(), Qt::ApplicationModal);
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->textFormat(), Qt::PlainText);

    // The window takes no input while the notice stands: no click reaches a
    // control, and "获取列表" asks the site for nothing.
    PressCounter presses(&Window());
    ClickThroughWindow(Window().Form().fetchButton);
    ClickThroughWindow(Window().Form().audioRadio);
    ClickThroughWindow(Window().Form().addressBox);
    QCoreApplication::processEvents();
    QCOMPARE(presses.presses, 0);
    QVERIFY(!Window().FetchRunning());
    QVERIFY(site.AskedSeriesIds().empty());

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

  // The announcement's version and notes are shown as they stand: markup in
  // them is text, and draws no picture, link, heading or table.
  void remoteTextIsShownPlain_data() {
    QTest::addColumn<QString>("markup");
    QTest::newRow("a local picture") << "<img src=\"file://%1\">";
    QTest::newRow("a heading") << "<h1>标题</h1>";
    QTest::newRow("a link") << "<a href=\"https://evil.example/\">点这里</a>";
    QTest::newRow("a wide table") << "<table width=\"3000\"><tr><td>甲</td><td>乙</td></tr></table>";
  }

  void remoteTextIsShownPlain() {
    QFETCH(QString, markup);
    const std::string picture = folder_->Path() + "/tall.png";
    QImage(40, 300, QImage::Format_RGB32).save(QString::fromStdString(picture));
    if (markup.contains(QStringLiteral("%1"))) markup = markup.arg(QString::fromStdString(picture));
    const std::string notes = markup.toStdString() + "今日更新";
    page_ = Block("9" + markup.toStdString(), "", "", "https://update.example/get", notes);
    StartProgram(notice_->Url("/notice.html"));
    QTRY_VERIFY_WITH_TIMEOUT(Notice() != nullptr, 15000);  // "9…" is another version

    const std::pair<int, QString> shown[] = {
        {1, QStringLiteral("Lumik课堂全站解析工具9") + markup},
        {3, QString::fromStdString(notes)},
    };
    for (const auto& [index, text] : shown) {
      QLabel* part = Window().Form().statusParts[index];
      QCOMPARE(part->text(), text);
      QCOMPARE(part->textFormat(), Qt::PlainText);
      // What is drawn: the characters as they stand, on one line of the
      // label's font, as a label told to show plain text draws them.
      QLabel plain;
      plain.setFont(part->font());
      plain.setFrameStyle(part->frameStyle());
      plain.setTextFormat(Qt::PlainText);
      plain.setText(text);
      QCOMPARE(part->sizeHint(), plain.sizeHint());
      // And as high as the same characters with the tags' brackets made harmless.
      const int markupHeight = part->sizeHint().height();
      part->setText(QString(text)
                        .replace(QLatin1Char('<'), QLatin1Char('['))
                        .replace(QLatin1Char('>'), QLatin1Char(']')));
      QCOMPARE(markupHeight, part->sizeHint().height());
    }
    QTest::mouseClick(Notice()->button(QMessageBox::No), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(program_->Ended(), 5000);
  }

  // The commands wait for the version gate: while the announcement still
  // loads, their buttons are disabled and "获取列表" asks the site for nothing;
  // once the gate lets start-up go on, they work.
  void theCommandsWaitForTheGate() {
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
    StartProgram(notice_->Url("/slow.html"), site.SiteUrl());
    QVERIFY(QTest::qWaitForWindowExposed(&Window()));
    const MainWindowForm& form = Window().Form();
    form.addressBox->setText(ToQString(site.SiteUrl() + "/l/s/s"));
    QVERIFY(Window().CommandsHeld());
    for (QPushButton* button : {form.fetchButton, form.exportButton, form.downloadAllButton})
      QVERIFY2(!button->isEnabled(), qPrintable(button->objectName()));
    ClickThroughWindow(form.fetchButton);
    Window().FetchLessonList();
    Window().DownloadAll();
    QVERIFY(!Window().FetchRunning());
    QVERIFY(!Window().Commands().DownloadAllRunning());

    *release = true;
    QTRY_VERIFY_WITH_TIMEOUT(!Window().CommandsHeld(), 15000);
    QVERIFY(site.AskedSeriesIds().empty());
    for (QPushButton* button : {form.fetchButton, form.exportButton, form.downloadAllButton})
      QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
    QSignalSpy filled(&Window(), &MainWindow::lessonListFilled);
    ClickThroughWindow(form.fetchButton);
    QVERIFY(filled.wait(15000));
    QCOMPARE(Window().LessonList()->RowCount(), 2);
    QCOMPARE(site.AskedSeriesIds(), std::vector<std::string>{"s"});
  }

  // Line breaks (raw or escaped), tabs, controls and direction or zero-width
  // marks in the notes each show as a space: the part keeps one line, in order.
  void unseenCharactersInTheNotesShowAsSpaces_data() {
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("CR LF") << "甲\r\n乙"
                           << "甲  乙";
    QTest::newRow("escaped CR LF") << "甲%0D%0A乙"
                                   << "甲  乙";
    QTest::newRow("LF and tab") << "甲\n\t乙"
                                << "甲  乙";
    QTest::newRow("escaped controls") << "甲%01%1B%7F乙"
                                      << "甲   乙";
    QTest::newRow("right-to-left override") << "甲\u202E乙丙"
                                            << "甲 乙丙";
    QTest::newRow("zero-width space") << "甲%E2%80%8B乙"
                                      << "甲 乙";
  }
  void unseenCharactersInTheNotesShowAsSpaces() {
    QFETCH(QString, notes);
    QFETCH(QString, shown);
    page_ = Block("1.0.0.0", "", "", "https://update.example/get", notes.toStdString());
    StartProgram(notice_->Url("/notice.html"));
    QTRY_VERIFY_WITH_TIMEOUT(!Window().CommandsHeld(), 15000);
    QCOMPARE(Part(3), shown);
    QLabel oneLine;
    oneLine.setFont(Window().Form().statusParts[3]->font());
    oneLine.setFrameStyle(Window().Form().statusParts[3]->frameStyle());
    oneLine.setText(QStringLiteral("甲乙"));
    QCOMPARE(Window().Form().statusParts[3]->sizeHint().height(), oneLine.sizeHint().height());
  }

  // The picture's host is named by the remote page and may be slow: the gate
  // and the commands do not wait for it, and it still shows once it comes.
  void theCommandsDoNotWaitForThePicture() {
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto asked = std::make_shared<std::atomic<bool>>(false);
    struct Release {
      std::shared_ptr<std::atomic<bool>> flag;
      ~Release() { *flag = true; }
    } releaseAtEnd{release};
    notice_->Routes().Get("/stalling.png",
                          [release, asked](const httplib::Request&, httplib::Response& response) {
                            *asked = true;
                            while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                            response.set_content(PngBytes(), "image/png");
                          });
    page_ = Block("1.0.0.0", notice_->Url("/stalling.png"), "https://open.example/a");
    StartProgram(notice_->Url("/notice.html"));
    QTRY_VERIFY_WITH_TIMEOUT(*asked, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(!Window().CommandsHeld(), 15000);
    QVERIFY(program_->Panel().Host() != nullptr);
    QCOMPARE(Part(3), QStringLiteral("今日更新三门课"));
    const MainWindowForm& form = Window().Form();
    for (QPushButton* button : {form.fetchButton, form.exportButton, form.downloadAllButton})
      QVERIFY2(button->isEnabled(), qPrintable(button->objectName()));
    QVERIFY(form.pictureBox->pixmap().isNull());  // still on its way

    *release = true;
    QTRY_VERIFY_WITH_TIMEOUT(!form.pictureBox->pixmap().isNull(), 15000);
    QCOMPARE(form.pictureBox->pixmap().size(), QSize(192, 48));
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
