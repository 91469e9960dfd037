// The real main window, offscreen, against a local HTTPS lesson site.
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

#include "app/Program.h"
#include "app/QtText.h"
#include "net/TlsTrust.h"
#include "tests/support/LessonSite.h"

namespace lumiq {

// Each slot gets a fresh site and Program with "/tmp" as its folder. init shows the window
// directly and does not call Program::Start. The slots check the window's fixed layout and
// defaults, fetching and replacing the list, the download menu, how cells are painted, and how
// deleting rows keeps each row's number and id.
class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<test::LessonSite> site_;
  std::unique_ptr<Program> program_;
  // This points into program_. cleanup clears it after the program is destroyed, so no slot can
  // reach a dead window through it.
  MainWindow* window_ = nullptr;

  // findChild returns null for an unknown name. Only controlsStandWhereTheFormPutsThem checks for
  // that.
  template <typename T>
  T* Control(const char* name) const {
    return window_->findChild<T*>(QString::fromUtf8(name));
  }

  LessonTable* List() const { return window_->LessonList(); }

  // Fetches the series named in the address box and waits until the list is filled.
  void Fetch(const QString& seriesId) {
    // The QString concatenation keeps the series id as given, so Fetch("no-such-series") asks the
    // site for exactly that id.
    Control<QLineEdit>("编辑框1")->setText(ToQString(site_->SiteUrl()) + "/l/s/" + seriesId);
    QSignalSpy filled(window_, &MainWindow::lessonListFilled);
    QTest::mouseClick(Control<QPushButton>("按钮1"), Qt::LeftButton);
    // A failing QVERIFY only returns from this helper. The failure is still recorded, but the
    // calling slot goes on to its own checks.
    QVERIFY(filled.wait(15000));
  }

  // Reads the cells through LessonTable, so the hidden address column 3 can be read as well.
  QStringList Column(int column) const {
    QStringList texts;
    for (int row = 0; row < List()->RowCount(); ++row) texts << ToQString(List()->Cell(row, column));
    return texts;
  }

 private slots:
  void initTestCase() { TrustExtraCertificates(test::TestCa().CertificatePem()); }

  void init() {
    site_ = std::make_unique<test::LessonSite>();
    program_ = std::make_unique<Program>(
        ProgramSettings{site_->SiteUrl(), site_->SiteUrl() + "/notice.html", "/tmp"});
    window_ = &program_->Window();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_));
  }

  void cleanup() {
    program_.reset();
    window_ = nullptr;
    site_.reset();
  }

  void firstDisplay() {
    QCOMPARE(window_->windowTitle(),
             QStringLiteral("Lumiq课堂全站解析工具（支持在线播放、导出下载地址、选择音频、普清、高清格式）"));
    // Equal minimum and maximum sizes fix the window at 1033 by 505, and the next line checks that
    // it cannot be maximized either.
    QCOMPARE(window_->minimumSize(), QSize(1033, 505));
    QCOMPARE(window_->maximumSize(), QSize(1033, 505));
    QVERIFY(!(window_->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(window_->windowIcon().availableSizes().contains(QSize(256, 256)));

    QVERIFY(!Control<QRadioButton>("单选框1")->isChecked());
    // Of the three quality buttons, only 单选框2 starts checked. The addresses and file names in the
    // other tests follow from this default.
    QVERIFY(Control<QRadioButton>("单选框2")->isChecked());
    QVERIFY(!Control<QRadioButton>("单选框3")->isChecked());
    // The address box starts on series "352-733331", which fetchListsTheExampleSeries fetches
    // without typing anything.
    QCOMPARE(Control<QLineEdit>("编辑框1")->text(), ToQString(site_->SiteUrl()) + "/l/s/352-733331");

    QHeaderView* header = List()->horizontalHeader();
    QCOMPARE(List()->model()->columnCount(), 4);
    const QStringList titles{"序号", "课程名称(双击可在线播放)", "下载状态", "下载地址"};
    for (int column = 0; column < 4; ++column)
      QCOMPARE(List()->model()->headerData(column, Qt::Horizontal).toString(), titles[column]);
    // The address column exists but is hidden. Column(3) still reads it through the model.
    QVERIFY(List()->isColumnHidden(3));
    QCOMPARE(List()->columnWidth(0), 40);
    QCOMPARE(List()->columnWidth(1), 300);
    QCOMPARE(List()->columnWidth(2), 98);
    QVERIFY(!header->sectionsClickable());
    QVERIFY(!header->sectionsMovable());
    QCOMPARE(List()->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(List()->selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(List()->showGrid());
    QCOMPARE(List()->RowCount(), 0);
    QCOMPARE(List()->CurrentRow(), -1);

    // There are four status bar labels, the fourth left empty, and all are drawn sunken.
    const auto& parts = window_->Form().statusParts;
    QCOMPARE(parts[0]->text(), QStringLiteral("软件版本"));
    QCOMPARE(parts[1]->text(), QStringLiteral("Lumik课堂全站解析工具1.0"));
    QCOMPARE(parts[2]->text(), QStringLiteral("软件说明"));
    QCOMPARE(parts[3]->text(), QString());
    for (QLabel* part : parts) QCOMPARE(part->frameShadow(), QFrame::Sunken);
  }

  // Each row gives a control's object name and the exact rectangle it must have in the window.
  void controlsStandWhereTheFormPutsThem_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("编辑框1") << "编辑框1" << QRect(24, 16, 248, 32);
    QTest::newRow("按钮1") << "按钮1" << QRect(274, 16, 94, 32);
    QTest::newRow("按钮2") << "按钮2" << QRect(376, 16, 88, 32);
    QTest::newRow("按钮3") << "按钮3" << QRect(272, 50, 192, 32);
    QTest::newRow("单选框1") << "单选框1" << QRect(32, 56, 56, 24);
    QTest::newRow("单选框2") << "单选框2" << QRect(104, 56, 72, 24);
    QTest::newRow("单选框3") << "单选框3" << QRect(195, 56, 77, 24);
    QTest::newRow("超级列表框1") << "超级列表框1" << QRect(24, 88, 440, 368);
    QTest::newRow("图片框1") << "图片框1" << QRect(464, 48, 568, 48);
    QTest::newRow("标签1") << "标签1" << QRect(632, 24, 280, 24);
    QTest::newRow("状态条1") << "状态条1" << QRect(0, 485, 871, 20);
  }

  void controlsStandWhereTheFormPutsThem() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    auto* control = window_->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), geometry);
    QVERIFY(control->isVisible());
    // Every listed control must be shown and enabled right after the window opens, before any
    // fetch.
    QVERIFY(control->isEnabled());
  }

  void fetchListsTheExampleSeries() {
    // No text is typed: the click fetches the address the box starts with, and AskedSeriesIds
    // shows exactly that one id was asked.
    site_->SetAnswer("352-733331", test::LessonSite::LessonsAnswer(3));
    QSignalSpy filled(window_, &MainWindow::lessonListFilled);
    QTest::mouseClick(Control<QPushButton>("按钮1"), Qt::LeftButton);
    QVERIFY(filled.wait(15000));
    QCOMPARE(site_->AskedSeriesIds(), std::vector<std::string>{"352-733331"});
    QCOMPARE(Column(0), QStringList({"1", "2", "3"}));
    QCOMPARE(Column(1), QStringList({"第1课 中文", "第2课 中文", "第3课 中文"}));
    QCOMPARE(Column(2), QStringList({"", "", ""}));
    // Compares the cell's own text value, not the QString that Column converts it to.
    QCOMPARE(List()->Cell(1, 1), Text("\xB5\xDA"
                                      "2\xBF\xCE \xD6\xD0\xCE\xC4"));
  }

  void addressFollowsTheCheckedQuality_data() {
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QString>("address");
    QTest::newRow("audio") << "单选框1"
                           << "https://media.example/1/v.f1020.mp3?t=1";
    QTest::newRow("standard") << "单选框2"
                              << "https://media.example/1/v.f20.mp4?t=1";
    QTest::newRow("high") << "单选框3"
                          << "https://media.example/1/v.f30.mp4?t=1";
  }

  void addressFollowsTheCheckedQuality() {
    QFETCH(QString, radio);
    QFETCH(QString, address);
    site_->SetAnswer("q", test::LessonSite::LessonsAnswer(1));
    auto* button = window_->findChild<QRadioButton*>(radio);
    // Clicking at the button's centre checks it the way a user would. The check happens before the
    // fetch, because the address is chosen when the list is filled.
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    QVERIFY(button->isChecked());
    Fetch("q");
    QCOMPARE(Column(3), QStringList{address});
  }

  void badAnswersLeaveTheListEmpty_data() {
    QTest::addColumn<QString>("body");
    QTest::newRow("empty") << "";
    QTest::newRow("not json") << "<html>busy</html>";
    QTest::newRow("no data") << "{\"code\":500}";
  }

  void badAnswersLeaveTheListEmpty() {
    QFETCH(QString, body);
    // The body is passed on as is, so an empty body, HTML and JSON without data all reach the
    // program's parser.
    site_->SetAnswer("bad", body.toStdString());
    Fetch("bad");
    QCOMPARE(List()->RowCount(), 0);
    Fetch("no-such-series");  // the site answers 404
    QCOMPARE(List()->RowCount(), 0);
    // No modal dialog is left open, so a failed fetch is not reported through a blocking box.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
  }

  void aSecondFetchReplacesTheFirst() {
    site_->SetAnswer("a", test::LessonSite::LessonsAnswer(3, "A"));
    site_->SetAnswer("b", test::LessonSite::LessonsAnswer(2, "B"));
    Fetch("a");
    Fetch("b");
    // The second fetch replaces the first list instead of adding to it: two rows of B and none of
    // A.
    QCOMPARE(Column(1), QStringList({"第1课 B", "第2课 B"}));
  }

  void aClickWhileFillingIsIgnored() {
    // 3000 lessons take long enough to fill that FetchRunning() is still true right after the
    // click, so the second click lands during the fill.
    site_->SetAnswer("big", test::LessonSite::LessonsAnswer(3000));
    Control<QLineEdit>("编辑框1")->setText(ToQString(site_->SiteUrl()) + "/l/s/big");
    QSignalSpy filled(window_, &MainWindow::lessonListFilled);
    QTest::mouseClick(Control<QPushButton>("按钮1"), Qt::LeftButton);
    QVERIFY(window_->FetchRunning());
    QTest::mouseClick(Control<QPushButton>("按钮1"), Qt::LeftButton);
    QVERIFY(filled.wait(15000));
    QCOMPARE(List()->RowCount(), 3000);
    // The single asked id shows the second click started no request.
    QCOMPARE(site_->AskedSeriesIds().size(), std::size_t{1});
  }

  void menuOpensOnEmptySpace() {
    site_->SetAnswer("m", test::LessonSite::LessonsAnswer(2));
    Fetch("m");
    QWidget* viewport = List()->viewport();
    // Five pixels above the viewport's bottom edge lies below both rows, which is empty space.
    QPoint below(50, viewport->height() - 5);
    // The event carries both the local and the global position, and it is sent straight to the
    // viewport.
    QContextMenuEvent event(QContextMenuEvent::Mouse, below, viewport->mapToGlobal(below));
    QApplication::sendEvent(viewport, &event);
    QMenu* menu = window_->Form().downloadMenu;
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->title(), QStringLiteral("下载菜单"));
    QStringList items;
    for (QAction* action : menu->actions()) items << action->text();
    QCOMPARE(items, QStringList({"下载选中项", "删除选中项", "删除所有项", "重新下载失败项"}));
    window_->Form().deleteSelectedAction->trigger();  // nothing selected: nothing deleted
    // The menu is hidden before the row count is read, so no popup stays open into the next slot.
    menu->hide();
    QCOMPARE(List()->RowCount(), 2);
  }

  void menuItemsAnswerEitherButton_data() {
    QTest::addColumn<int>("button");
    QTest::newRow("left") << int(Qt::LeftButton);
    QTest::newRow("right") << int(Qt::RightButton);
  }

  void menuItemsAnswerEitherButton() {
    QFETCH(int, button);
    site_->SetAnswer("b", test::LessonSite::LessonsAnswer(2));
    Fetch("b");
    QMenu* menu = window_->Form().downloadMenu;
    window_->ShowDownloadMenu();
    QTRY_VERIFY(menu->isVisible());
    // The click goes to the centre of the "删除所有项" item, so both mouse buttons must trigger the
    // action and empty the list.
    QRect item = menu->actionGeometry(window_->Form().deleteAllAction);
    QTest::mouseClick(menu, static_cast<Qt::MouseButton>(button), {}, item.center());
    QTRY_COMPARE(List()->RowCount(), 0);
  }

  // No focus frame is drawn around a single cell, also where Qt keeps a current one.
  void noCellIsDrawnWithAFocusFrame() {
    site_->SetAnswer("f", test::LessonSite::LessonsAnswer(2));
    Fetch("f");
    List()->setFocus();
    // A current cell is set so Qt has a cell it could draw a focus frame around.
    List()->setCurrentIndex(List()->model()->index(0, 1));
    QStyleOptionViewItem option;
    option.initFrom(List());
    // The same cell is painted once with the focus flag and once without. Identical images mean
    // the delegate draws no focus frame.
    option.state |= QStyle::State_HasFocus;
    option.rect = QRect(0, 0, 100, 20);
    QImage withFocus(100, 20, QImage::Format_RGB32);
    withFocus.fill(Qt::white);
    QPainter painter(&withFocus);
    List()->itemDelegate()->paint(&painter, option, List()->model()->index(0, 1));
    painter.end();
    QImage without(100, 20, QImage::Format_RGB32);
    without.fill(Qt::white);
    option.state &= ~QStyle::State_HasFocus;
    QPainter plain(&without);
    List()->itemDelegate()->paint(&plain, option, List()->model()->index(0, 1));
    plain.end();
    QCOMPARE(withFocus, without);
  }

  // Lesson names come from the site: a tag in one is drawn as the characters
  // it is made of (as wide as they are), and no cell carries a tooltip, which
  // would render markup.
  void lessonNamesAreDrawnAsTheyStand() {
    const std::string markup = "<b>粗</b><img src=file:///usr/share/icons/x.png>";
    site_->SetAnswer("m", test::LessonSite::LessonsAnswer(1, markup));
    Fetch("m");
    const QModelIndex name = List()->model()->index(0, LessonTable::NameColumn);
    const QString text = name.data().toString();
    // The check uses endsWith because the site's names carry a lesson prefix before the given
    // text.
    QVERIFY(text.endsWith(QString::fromStdString(markup)));
    for (int column = 0; column < 4; ++column)
      QVERIFY(!List()->model()->index(0, column).data(Qt::ToolTipRole).isValid());

    QStyleOptionViewItem option;
    option.initFrom(List());
    option.rect = QRect(0, 0, 800, 20);
    QImage cell(800, 20, QImage::Format_RGB32);
    cell.fill(Qt::white);
    QPainter painter(&cell);
    List()->itemDelegate()->paint(&painter, option, name);
    painter.end();
    // Finds the leftmost and rightmost columns holding a dark pixel (grey below 128), which gives
    // the width of the drawn text.
    int first = cell.width(), last = -1;
    for (int x = 0; x < cell.width(); ++x)
      for (int y = 0; y < cell.height(); ++y)
        if (qGray(cell.pixel(x, y)) < 128) {
          first = std::min(first, x);
          last = std::max(last, x);
        }
    QVERIFY(last >= first);
    // Had the tags been rendered as markup, they would vanish and the ink would be much narrower
    // than the plain text's advance. Four pixels of slack are allowed.
    QVERIFY2(last - first + 1 >= List()->fontMetrics().horizontalAdvance(text) - 4,
             qPrintable(QString::number(last - first + 1)));
  }

  void deletingRowsKeepsTheIndexes() {
    site_->SetAnswer("d", test::LessonSite::LessonsAnswer(3));
    Fetch("d");
    RowId third = List()->IdOf(2);
    List()->selectRow(1);
    QCOMPARE(List()->CurrentRow(), 1);
    window_->Form().deleteSelectedAction->trigger();
    // The number column keeps the original numbers "1" and "3" rather than renumbering.
    QCOMPARE(Column(0), QStringList({"1", "3"}));
    QCOMPARE(List()->CurrentRow(), -1);
    QVERIFY(!List()->currentIndex().isValid());  // no cell left for a focus frame
    // Row ids stay stable: the third lesson is now at row 1, and after deleting everything RowOf
    // returns -1.
    QCOMPARE(List()->RowOf(third), 1);
    window_->Form().deleteAllAction->trigger();
    QCOMPARE(List()->RowCount(), 0);
    QCOMPARE(List()->RowOf(third), -1);
  }
};

}  // namespace lumiq

// QTEST_MAIN runs every private slot, and the .moc include is needed for the Q_OBJECT class in
// this .cpp.
QTEST_MAIN(lumiq::MainWindowTest)
#include "MainWindowTest.moc"
