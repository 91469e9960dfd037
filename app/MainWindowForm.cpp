/*
 * Builds every control at fixed client coordinates under one client widget, with Qt parents owning
 * them all, and returns their pointers in a MainWindowForm. Place names and positions each
 * control. The three radio buttons form a group with standard definition checked. The status bar
 * is split into four framed labels, and the download menu gets its four actions. The menu belongs
 * to the window rather than the client and is only popped up by the window's handlers.
 */
#include "app/MainWindowForm.h"

namespace lumiq {
namespace {

// Returns the same pointer with its own type, so a new control can be assigned straight to a typed
// field of the form.
template <typename Control>
Control* Place(Control* control, const char* name, int left, int top, int width, int height) {
  control->setObjectName(QString::fromUtf8(name));
  control->setGeometry(left, top, width, height);
  return control;
}

// The parts touch each other at the edges the form gives them; the last one
// takes the rest of the bar.
QLabel* StatusPart(QStatusBar* bar, const QString& text, int left, int width) {
  auto* part = new QLabel(text, bar);
  part->setTextFormat(Qt::PlainText);  // the announcement's version and notes come from a remote page
  part->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  // A width of 0 means the rest of the bar: the last part starts at 360 on the 871-pixel bar, so
  // it gets 871 − 360 = 511. The bar's geometry is set before the parts are made, so its width is
  // already known here.
  part->setGeometry(left, 0, width > 0 ? width : bar->width() - left, bar->height());
  return part;
}

}  // namespace

MainWindowForm BuildMainWindowForm(QWidget* window, const QString& exampleAddress) {
  MainWindowForm form;
  QWidget* client = form.client = new QWidget(window);
  // Matches the size MainWindow fixes for the whole window.
  client->setFixedSize(kClientWidth, kClientHeight);

  form.addressBox = Place(new QLineEdit(exampleAddress, client), "编辑框1", 24, 16, 248, 32);
  form.addressBox->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  form.fetchButton = Place(new QPushButton(QStringLiteral("获取列表"), client), "按钮1", 274, 16, 94, 32);
  form.exportButton =
      Place(new QPushButton(QStringLiteral("导出\n下载地址"), client), "按钮2", 376, 16, 88, 32);
  form.downloadAllButton = Place(new QPushButton(QStringLiteral("全部下载（默认保存软件同目录）"), client),
                                 "按钮3", 272, 50, 192, 32);

  form.audioRadio = Place(new QRadioButton(QStringLiteral("音频"), client), "单选框1", 32, 56, 56, 24);
  form.standardRadio =
      Place(new QRadioButton(QStringLiteral("普清视频"), client), "单选框2", 104, 56, 72, 24);
  form.highRadio = Place(new QRadioButton(QStringLiteral("高清视频"), client), "单选框3", 195, 56, 77, 24);
  // A QButtonGroup is exclusive by default, so checking one radio button unchecks the others.
  form.qualityGroup = new QButtonGroup(client);
  form.qualityGroup->addButton(form.audioRadio);
  form.qualityGroup->addButton(form.standardRadio);
  form.qualityGroup->addButton(form.highRadio);
  // One button is checked from the start, so CheckedQuality finds a quality until the user changes
  // it.
  form.standardRadio->setChecked(true);

  form.lessonList = Place(new LessonTable(client), "超级列表框1", 24, 88, 440, 368);
  form.pictureBox = Place(new QLabel(client), "图片框1", 464, 48, 568, 48);
  // Stretches the picture until StartupSequence shows one fitted and centred, when it turns this
  // off.
  form.pictureBox->setScaledContents(true);

  form.playerCaption =
      Place(new QLabel(QStringLiteral("在线观看（双击屏幕可全屏）"), client), "标签1", 632, 24, 280, 24);
  QFont captionFont = form.playerCaption->font();
  // Sized in pixels, so the caption keeps its height on any screen resolution.
  captionFont.setPixelSize(21);
  form.playerCaption->setFont(captionFont);

  // Top 485 plus height 20 ends at 505, the client height, so the bar sits on the bottom edge.
  form.statusBar = Place(new QStatusBar(client), "状态条1", 0, 485, 871, 20);
  form.statusBar->setSizeGripEnabled(false);
  form.statusParts = {StatusPart(form.statusBar, QStringLiteral("软件版本"), 0, 80),
                      StatusPart(form.statusBar, QStringLiteral("Lumik课堂全站解析工具1.0"), 80, 200),
                      StatusPart(form.statusBar, QStringLiteral("软件说明"), 280, 80),
                      StatusPart(form.statusBar, QString(), 360, 0)};

  form.downloadMenu = new QMenu(QStringLiteral("下载菜单"), window);
  form.downloadMenu->setObjectName(QStringLiteral("下载菜单"));
  // The actions appear in the menu in the order they are added.
  form.downloadSelectedAction = form.downloadMenu->addAction(QStringLiteral("下载选中项"));
  form.deleteSelectedAction = form.downloadMenu->addAction(QStringLiteral("删除选中项"));
  form.deleteAllAction = form.downloadMenu->addAction(QStringLiteral("删除所有项"));
  form.downloadFailedAction = form.downloadMenu->addAction(QStringLiteral("重新下载失败项"));
  return form;
}

}  // namespace lumiq
