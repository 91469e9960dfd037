// "下载选中项", "全部下载" and "导出下载地址" on the real window, offscreen,
// against a local HTTPS course site, saving into a temporary program folder.
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "app/Program.h"
#include "app/QtText.h"
#include "net/TlsTrust.h"
#include "tests/support/HostileNames.h"
#include "tests/support/LessonSite.h"
#include "tests/support/OutageGate.h"
#include "tests/support/TempDir.h"

namespace lumiq {

// Each slot runs against its own lesson site, temporary program folder and started Program, all
// built by init and dropped by cleanup. The helpers drive the window the way a user would: they
// fill the address box, click buttons and trigger menu actions. They then wait on the window's or
// the commands' finished signals and read the results back from the status column and from the
// files on disk.
class CourseCommandsTest : public QObject {
  Q_OBJECT

 private:
  // A new site per test, so courses, failed media paths and the record of asked series ids never
  // carry over from one slot to the next.
  std::unique_ptr<test::LessonSite> site_;
  std::unique_ptr<test::TempDir> folder_;
  // Declared last, so it is destroyed before the folder and the site it uses; cleanup also resets
  // it first, explicitly.
  std::unique_ptr<Program> program_;

  // These accessors go through program_, so they are only valid between init and cleanup.
  MainWindow& Window() { return program_->Window(); }
  LessonTable* List() { return Window().LessonList(); }
  CourseCommands& Commands() { return Window().Commands(); }
  // findChild returns null when no child has that object name, and the callers dereference the
  // result at once, so a renamed control crashes the slot instead of failing it.
  template <typename T>
  T* Control(const char* name) {
    return Window().findChild<T*>(QString::fromUtf8(name));
  }

  // Puts SiteUrl() + "/l/s/" + seriesId into the address box, so Fetch("c1") asks the site for
  // series "c1". It returns false if the list is not filled within 15 s, which the callers turn
  // into a QVERIFY failure.
  bool Fetch(const std::string& seriesId) {
    Control<QLineEdit>("编辑框1")->setText(ToQString(site_->SiteUrl() + "/l/s/" + seriesId));
    // The spy exists before the click, so an emission made during the click itself is still
    // counted.
    QSignalSpy filled(&Window(), &MainWindow::lessonListFilled);
    QTest::mouseClick(Control<QPushButton>("按钮1"), Qt::LeftButton);
    return filled.wait(15000);
  }

  // A run over an empty list must still emit downloadAllFinished, or this waits the full 30 s and
  // returns false.
  bool DownloadAll() {
    QSignalSpy finished(&Commands(), &CourseCommands::downloadAllFinished);
    QTest::mouseClick(Control<QPushButton>("按钮3"), Qt::LeftButton);
    return finished.wait(30000);
  }

  // Yields one text per row in row order, and an empty list when the table has no rows.
  QStringList Statuses() {
    QStringList texts;
    for (int row = 0; row < List()->RowCount(); ++row)
      texts << ToQString(List()->Cell(row, LessonTable::StatusColumn));
    return texts;
  }

  std::string File(const std::string& relative) { return test::ReadWholeFile(*folder_ / relative); }

  // directory_iterator gives no fixed order, so the names are sorted before they are compared.
  // With an empty sub the path ends in "/" and lists the program folder itself. A sub that does
  // not exist makes the iterator throw.
  std::vector<std::string> Names(const std::string& sub = "") {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_->Path() + "/" + sub))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

 private slots:
  // Runs once for the whole binary, so every Program built later accepts the local site's HTTPS
  // certificate.
  void initTestCase() { TrustExtraCertificates(test::TestCa().CertificatePem()); }

  void init() {
    site_ = std::make_unique<test::LessonSite>();
    folder_ = std::make_unique<test::TempDir>();
    // The site is built before this line because its URL feeds the settings, and the folder
    // becomes the program folder that downloads are saved under.
    program_ = std::make_unique<Program>(ProgramSettings{site_->SiteUrl(), site_->SiteUrl() + "/notice.html",
                                                         folder_->Path(), DownloadTuning{2000, 20, 1, 1}});
    program_->Start();
    // Clicks sent before the window is exposed could miss their target, so every slot starts from
    // a shown window.
    QVERIFY(QTest::qWaitForWindowExposed(&Window()));
    QTRY_VERIFY_WITH_TIMEOUT(!Window().CommandsHeld(), 15000);  // the version gate has let start-up go on
  }

  // The program goes first so that no download is still writing when the folder is deleted or the
  // site stops.
  void cleanup() {
    program_.reset();
    folder_.reset();
    site_.reset();
  }

  // With the default quality, each lesson is saved as its name plus ".mp4" in a folder named after
  // the course title, spaces kept. The bytes must equal the site's "v.f20.mp4" media.
  void downloadAllSavesEveryLesson() {
    site_->AddCourse("c1", "数学 入门", {"第1课 开始", "第2课", "第3课 结束"});
    QVERIFY(Fetch("c1"));
    QVERIFY(DownloadAll());
    QCOMPARE(Statuses(), QStringList({"已经完成", "已经完成", "已经完成"}));
    QCOMPARE(Names(), std::vector<std::string>{"数学 入门"});
    // The extra parentheses keep the commas inside the braces from splitting the QCOMPARE macro
    // arguments.
    QCOMPARE(Names("数学 入门"), (std::vector<std::string>{"第1课 开始.mp4", "第2课.mp4", "第3课 结束.mp4"}));
    QVERIFY(File("数学 入门/第2课.mp4") == site_->LessonBytes("c1", 2, "v.f20.mp4"));
    QVERIFY(File("数学 入门/第3课 结束.mp4") == site_->LessonBytes("c1", 3, "v.f20.mp4"));
  }

  // The radio buttons choose the extension at the time of the command; the
  // address stays the one the fetch stored.
  void theExtensionFollowsTheRadioButtons() {
    // Traced: 单选框3 is checked at the fetch, so the stored address is the "v.f30.mp4" one. 单选框1 is
    // checked at the download, so the file is named "一.mp3" but holds the f30 bytes.
    site_->AddCourse("c2", "课", {"一"});
    Control<QRadioButton>("单选框3")->setChecked(true);
    QVERIFY(Fetch("c2"));
    Control<QRadioButton>("单选框1")->setChecked(true);
    QVERIFY(DownloadAll());
    QCOMPARE(Names("课"), std::vector<std::string>{"一.mp3"});
    QVERIFY(File("课/一.mp3") == site_->LessonBytes("c2", 1, "v.f30.mp4"));
  }

  void aFailingLessonIsMarkedAndTheNextDownloaded() {
    site_->AddCourse("c3", "课", {"a", "b", "c"});
    // Only lesson 2's standard-quality media fails. The run marks that row and goes on to row 3,
    // and no file for "b" is left behind.
    site_->FailMedia("/media/c3/2/v.f20.mp4");
    QVERIFY(Fetch("c3"));
    QVERIFY(DownloadAll());
    QCOMPARE(Statuses(), QStringList({"已经完成", "下载失败", "已经完成"}));
    QCOMPARE(Names("课"), (std::vector<std::string>{"a.mp4", "c.mp4"}));
  }

  // "重新下载失败项" takes the rows marked "下载失败", in order, and nothing else.
  void failedRowsAreDownloadedAgainTogether() {
    site_->AddCourse("r", "课", {"a", "b", "c", "d"});
    site_->FailMedia("/media/r/2/v.f20.mp4");
    site_->FailMedia("/media/r/3/v.f20.mp4");
    QVERIFY(Fetch("r"));
    QVERIFY(DownloadAll());
    QCOMPARE(Statuses(), QStringList({"已经完成", "下载失败", "下载失败", "已经完成"}));

    site_->AddCourse("r", "课", {"a", "b", "c", "d"});  // the media are back
    // A finished row is selected on purpose: the command must ignore the selection and take only
    // the failed rows.
    List()->selectRow(0);
    QSignalSpy finished(&Commands(), &CourseCommands::downloadFailedFinished);
    Window().Form().downloadFailedAction->trigger();
    QMenu* menu = Window().Form().downloadMenu;
    QVERIFY(menu->actions().contains(Window().Form().downloadFailedAction));
    // Meanwhile "获取列表" and the command itself are ignored.
    QTest::mouseClick(Control<QPushButton>("按钮1"), Qt::LeftButton);
    // The second trigger comes while the first run is still going. The single emission checked
    // below shows it was ignored.
    Window().Form().downloadFailedAction->trigger();
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.count(), 1);
    // Only the original Fetch reached the site, so the click on 按钮1 during the run never started a
    // new fetch.
    QCOMPARE(site_->AskedSeriesIds().size(), std::size_t{1});
    QCOMPARE(Statuses(), QStringList({"已经完成", "已经完成", "已经完成", "已经完成"}));
    // Rows a and d were already complete and are not saved again, so no numbered copy of them
    // appears.
    QCOMPARE(Names("课"), (std::vector<std::string>{"a.mp4", "b.mp4", "c.mp4", "d.mp4"}));
    QVERIFY(File("课/b.mp4") == site_->LessonBytes("r", 2, "v.f20.mp4"));
    QVERIFY(File("课/c.mp4") == site_->LessonBytes("r", 3, "v.f20.mp4"));
  }

  // A lesson saved before is saved again under a numbered name: no skipping.
  void anExistingFileGetsANumberedName() {
    site_->AddCourse("c4", "课", {"a"});
    QVERIFY(Fetch("c4"));
    QVERIFY(DownloadAll());
    QVERIFY(DownloadAll());
    // "a(1).mp4" sorts before "a.mp4" because '(' (0x28) is less than '.' (0x2E).
    QCOMPARE(Names("课"), (std::vector<std::string>{"a(1).mp4", "a.mp4"}));
    QVERIFY(File("课/a.mp4") == site_->LessonBytes("c4", 1, "v.f20.mp4"));
    QVERIFY(File("课/a(1).mp4") == site_->LessonBytes("c4", 1, "v.f20.mp4"));
  }

  void anEmptyListOrAnEmptyTitle() {
    site_->AddCourse("empty", "空课", {});
    QVERIFY(Fetch("empty"));
    QCOMPARE(List()->RowCount(), 0);
    // A run over zero rows still finishes, and the course folder is created even with nothing to
    // put in it.
    QVERIFY(DownloadAll());
    QCOMPARE(Names(), std::vector<std::string>{"空课"});
    QVERIFY(Names("空课").empty());

    site_->AddCourse("untitled", "", {"x"});
    QVERIFY(Fetch("untitled"));
    QVERIFY(DownloadAll());
    // Straight into the program folder.
    QCOMPARE(Names(), (std::vector<std::string>{"x.mp4", "空课"}));
  }

  void downloadSelectedShowsItsProgressToo() {
    site_->AddCourse("c5", "课", {"a", "b"});
    QVERIFY(Fetch("c5"));
    List()->selectRow(1);
    QSignalSpy finished(&Commands(), &CourseCommands::downloadSelectedFinished);
    Window().Form().downloadSelectedAction->trigger();
    QVERIFY(finished.wait(30000));
    // Row 0 was not selected, so its status stays empty while row 1 shows 已经完成.
    QCOMPARE(Statuses(), QStringList({"", "已经完成"}));
    QCOMPARE(Names("课"), std::vector<std::string>{"b.mp4"});

    List()->clearSelection();
    // Even with no row selected, downloadSelectedFinished is emitted, so the wait below ends
    // without a timeout.
    Window().Form().downloadSelectedAction->trigger();  // nothing selected: nothing downloaded
    QVERIFY(finished.wait(30000));
    QCOMPARE(Names("课"), std::vector<std::string>{"b.mp4"});
  }

  // "全部下载" while "下载选中项" still downloads: it waits, then does every row.
  void downloadAllWaitsForTheSelectedDownload() {
    // 1 << 20 is 1048576 and 256 << 10 is 262144, a ratio of 4, which gives the four seconds noted
    // on the next line.
    site_->AddCourse("c6", "课", {"a", "b", "c"}, 1 << 20);
    site_->ThrottleMedia("/media/c6/1/v.f20.mp4", 256 << 10);  // 4 s: polls see it under way
    QVERIFY(Fetch("c6"));
    List()->selectRow(0);
    Window().Form().downloadSelectedAction->trigger();
    // A status starting with "已完成" shows a transfer in progress, unlike the final "已经完成". Waiting
    // for it ensures 全部下载 is clicked while the selected download is under way.
    QTRY_VERIFY_WITH_TIMEOUT(Statuses()[0].startsWith("已完成"), 15000);
    QSignalSpy finished(&Commands(), &CourseCommands::downloadAllFinished);
    QTest::mouseClick(Control<QPushButton>("按钮3"), Qt::LeftButton);
    // Meanwhile a second "全部下载" and "获取列表" are ignored, and a deleted row is skipped.
    QTest::mouseClick(Control<QPushButton>("按钮3"), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>("按钮1"), Qt::LeftButton);
    List()->selectRow(2);
    // Row 2 is deleted while "全部下载" is still waiting, so the run must skip it and only two rows
    // remain.
    Window().DeleteSelectedRow();
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(site_->AskedSeriesIds().size(), std::size_t{1});
    QCOMPARE(Statuses(), QStringList({"已经完成", "已经完成"}));
    // Row a is downloaded twice, once by the selected download and once by 全部下载, so its second
    // copy gets the numbered name.
    QCOMPARE(Names("课"), (std::vector<std::string>{"a(1).mp4", "a.mp4", "b.mp4"}));
    QVERIFY(File("课/a.mp4") == site_->LessonBytes("c6", 1, "v.f20.mp4"));
    QVERIFY(File("课/a(1).mp4") == site_->LessonBytes("c6", 1, "v.f20.mp4"));
  }

  void hostileNamesStayInTheirFolders() {
    const std::vector<std::string> names = test::HostileNames();
    // The title tries to climb out of the program folder. The expected result is the one folder
    // "_.._课" inside it.
    site_->AddCourse("h", "../../课", names);
    QVERIFY(Fetch("h"));
    QVERIFY(DownloadAll());
    QCOMPARE(Names(), std::vector<std::string>{"_.._课"});
    std::vector<std::string> saved = Names("_.._课");
    QCOMPARE(saved.size(), names.size());  // none overwrote another
    for (const std::string& name : saved) {
      // Each name must fit in 255 bytes and keep its ".mp4" extension.
      QVERIFY2(name.size() <= 255 && name.ends_with(".mp4"), name.c_str());
      // No saved name may contain U+202E or start with a dot.
      QVERIFY2(name.find("\u202E") == std::string::npos && name[0] != '.', name.c_str());
    }
    QVERIFY(std::filesystem::exists(*folder_ / "_.._课/7.mp4"));  // an empty name becomes its row index

    // The first argument of exportWritten is checked to be true once the export file is written.
    QSignalSpy written(&Commands(), &CourseCommands::exportWritten);
    QTest::mouseClick(Control<QPushButton>("按钮2"), Qt::LeftButton);
    QVERIFY(written.wait(15000));
    QCOMPARE(written.takeFirst().at(0).toBool(), true);
    // The export file's name is built from the raw title and differs from the folder name "_.._课".
    // It is written into the program folder, and "【普清】" matches the default quality.
    QCOMPARE(Names(), (std::vector<std::string>{"[.._.._课]【普清】.txt", "_.._课"}));
    // The export keeps the names as the site gave them.
    QVERIFY(File("[.._.._课]【普清】.txt").find(Utf8ToGbk("\n../x\r\n")) != std::string::npos);
  }

  void exportWritesTheListAsItStands() {
    site_->AddCourse("e", "导出课", {"一", "二", "三"});
    QVERIFY(Fetch("e"));
    // Row "二" is deleted before the export, so only "一" and "三" appear in the file.
    List()->selectRow(1);
    Window().DeleteSelectedRow();
    // 单选框1 is checked after the fetch. It changes the file name to "【音频】", while the addresses
    // remain the f20 ones stored at the fetch.
    Control<QRadioButton>("单选框1")->setChecked(true);
    QSignalSpy written(&Commands(), &CourseCommands::exportWritten);
    QTest::mouseClick(Control<QPushButton>("按钮2"), Qt::LeftButton);
    QVERIFY(written.wait(15000));
    // In GBK: "【Brevant·每日分享】", "\r\n 课程下载地址：", the lessons "一" and "三", with the
    // addresses the fetch stored (standard definition, the default then).
    const std::string mark =
        std::string("\xA1\xBE") + "Brevant" + "\xA1\xA4\xC3\xBF\xC8\xD5\xB7\xD6\xCF\xED\xA1\xBF";
    const std::string label = "\r\n \xBF\xCE\xB3\xCC\xCF\xC2\xD4\xD8\xB5\xD8\xD6\xB7\xA3\xBA";
    const std::string one = "\xD2\xBB";
    const std::string three = "\xC8\xFD";
    const std::string media = site_->SiteUrl() + "/media/e/";
    // The layout is: the mark, three CRLFs, then for each lesson its name, the label, its address
    // and two CRLFs, and finally the mark again with no line end after it.
    const std::string expected = mark + "\r\n\r\n\r\n" + one + label + media + "1/v.f20.mp4\r\n\r\n" + three +
                                 label + media + "3/v.f20.mp4\r\n\r\n" + mark;
    // The whole file is compared byte for byte, so any change in spacing or encoding fails here.
    QCOMPARE(File("[导出课]【音频】.txt"), expected);
  }

  // Closing the window while a lesson downloads: the program ends at once,
  // the task stopped and its partial file removed.
  void closingDuringADownload() {
    // 4 << 20 is 4194304 bytes at 400000 per second, about 10.5 s, so the download is still
    // running when the window closes.
    site_->AddCourse("big", "大课", {"a"}, 4 << 20);
    site_->ThrottleMedia("/media/big/1/v.f20.mp4", 400000);
    QVERIFY(Fetch("big"));
    QTest::mouseClick(Control<QPushButton>("按钮3"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(Statuses()[0].startsWith("已完成"), 15000);
    Window().close();
    // Destroying the program must come back at once. Names("大课") then also needs the folder to
    // exist, since the iterator throws on a missing path.
    program_.reset();
    QVERIFY(Names("大课").empty());
  }

  // Closing the window while the queue waits for the network: the program
  // ends at once, no try follows, and the failed try's partial file is gone.
  void closingWhileTheQueueWaitsForTheNetwork() {
    // Takes the digits after the last ':' of the site URL as the port, for example ":8443" gives
    // 8443.
    const int sitePort = std::stoi(site_->SiteUrl().substr(site_->SiteUrl().rfind(':') + 1));
    test::OutageGate gate(sitePort, test::Outage::Stall, 60000);  // held until the test ends
    site_->AddCourse("wait", "等课", {"a", "b"}, 1 << 20);
    // The lesson list is replaced so both media addresses point at the gate's port, where the
    // stalled connection makes the queue wait.
    site_->SetAnswer(
        "wait",
        standin::CourseSite::LessonsAnswer(
            {"a", "b"}, {"https://127.0.0.1:" + std::to_string(gate.Port()) + "/media/wait/1/v.f1020.mp3",
                         "https://127.0.0.1:" + std::to_string(gate.Port()) + "/media/wait/2/v.f1020.mp3"}));
    QVERIFY(Fetch("wait"));
    QTest::mouseClick(Control<QPushButton>("按钮3"), Qt::LeftButton);
    // Only the first row is tried. The second stays empty while the queue waits.
    QTRY_COMPARE_WITH_TIMEOUT(Statuses(), QStringList({"等待网络", ""}), 20000);
    const QString tooltip =
        List()->Lessons()->index(0, LessonTable::StatusColumn).data(Qt::ToolTipRole).toString();
    // Only the start and end of the tooltip are checked, since the seconds in between depend on
    // the back-off.
    QVERIFY2(tooltip.startsWith(QStringLiteral("网络中断，下次重试 ")) &&
                 tooltip.endsWith(QStringLiteral(" 秒后）")),
             qPrintable(tooltip));
    // The fault count is taken before closing. An equal count afterwards shows that no further try
    // reached the gate.
    const int faults = gate.Faults();
    Window().close();
    program_.reset();
    QVERIFY(Names("等课").empty());
    QCOMPARE(gate.Faults(), faults);
  }
};

}  // namespace lumiq

// QTEST_MAIN builds the application and runs every private slot. The .moc include is needed
// because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(lumiq::CourseCommandsTest)
#include "CourseCommandsTest.moc"
