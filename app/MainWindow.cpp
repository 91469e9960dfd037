#include "app/MainWindow.h"

#include <QCloseEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QScreen>

#include "app/AppIcon.h"
#include "app/QtText.h"
#include "app/StartupSequence.h"
#include "player/MediaPanel.h"
#include "text/FilePath.h"

namespace lumiq {

MainWindow::MainWindow(MainWindowSettings settings, DownloadManager& manager, MediaPanel& panel, Shell& shell)
    : QMainWindow(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                               Qt::MSWindowsFixedSizeDialogHint),
      settings_(std::move(settings)),
      manager_(manager),
      panel_(panel) {
  setWindowTitle(
      QStringLiteral("Lumiq课堂全站解析工具（支持在线播放、导出下载地址、选择音频、普清、高清格式）"));
  setWindowIcon(MakeAppIcon());
  form_ = BuildMainWindowForm(this, ToQString(settings_.siteUrl + "/l/s/" + settings_.exampleSeries));
  setCentralWidget(form_.client);
  setFixedSize(kClientWidth, kClientHeight);

  filler_ = new LessonListFiller(
      form_.lessonList, settings_.siteUrl, [this] { return CheckedQuality(); }, this);
  connect(filler_, &LessonListFiller::finished, this, &MainWindow::lessonListFilled);
  commands_ =
      new CourseCommands({form_.lessonList, [this] { return CheckedQuality(); },
                          [this] { return FromQString(form_.addressBox->text()); }},
                         manager_, TextFromPath(settings_.programDirectory), settings_.networkWaits, this);

  startup_ = new StartupSequence(form_, settings_.announcementUrl, shell, this);
  connect(startup_, &StartupSequence::gatePassed, this, [this] {
    HoldCommands(false);
    CreateMediaPanel();
  });
  connect(startup_, &StartupSequence::programEnding, this, &MainWindow::programEnding);
  form_.statusBar->installEventFilter(this);
  for (QLabel* part : form_.statusParts) part->installEventFilter(this);

  connect(form_.fetchButton, &QPushButton::clicked, this, &MainWindow::FetchLessonList);
  connect(form_.lessonList, &QWidget::customContextMenuRequested, this, &MainWindow::ShowDownloadMenu);
  connect(form_.lessonList, &LessonTable::rowDoubleClicked, this, &MainWindow::PlaySelectedLesson);
  connect(form_.deleteSelectedAction, &QAction::triggered, this, &MainWindow::DeleteSelectedRow);
  connect(form_.deleteAllAction, &QAction::triggered, this, &MainWindow::DeleteAllRows);
  connect(form_.downloadSelectedAction, &QAction::triggered, this, &MainWindow::DownloadSelected);
  connect(form_.downloadFailedAction, &QAction::triggered, this, &MainWindow::DownloadFailed);
  connect(form_.downloadAllButton, &QPushButton::clicked, this, &MainWindow::DownloadAll);
  connect(form_.exportButton, &QPushButton::clicked, this, &MainWindow::ExportAddresses);
}

std::optional<Quality> MainWindow::CheckedQuality() const {
  if (form_.audioRadio->isChecked()) return Quality::Audio;
  if (form_.standardRadio->isChecked()) return Quality::StandardDefinition;
  if (form_.highRadio->isChecked()) return Quality::HighDefinition;
  return std::nullopt;
}

void MainWindow::OnMainWindowCreated() {
  HoldCommands(true);
  startup_->Start();
}

void MainWindow::HoldCommands(bool held) {
  commandsHeld_ = held;
  for (QWidget* control :
       {static_cast<QWidget*>(form_.fetchButton), static_cast<QWidget*>(form_.exportButton),
        static_cast<QWidget*>(form_.downloadAllButton)})
    control->setEnabled(!held);
  form_.downloadMenu->setEnabled(!held);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // A left press anywhere on the status bar opens the announced address.
  if (event->type() == QEvent::MouseButtonPress &&
      static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
      (watched == form_.statusBar || watched->parent() == form_.statusBar)) {
    startup_->OpenAnnouncedAddress();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The player ends while its window still stands. Its own X window is a
  // child of the panel's; ended after the close, its last requests were seen
  // to fail on a window already gone, and the X library's default handler
  // (which the player restores when its video output ends) answers such a
  // failure by ending the process, skipping the exit routine.
  panel_.Destroy();
  QMainWindow::closeEvent(event);
}

void MainWindow::CreateMediaPanel() {
  panel_.Create(form_.client, 470, 89, 550, 390);
  panel_.Volume(100);
}

void MainWindow::CenterOnScreen() {
  const QScreen* screen = this->screen();
  if (!screen) return;
  QRect frame = frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  move(frame.topLeft());
}

void MainWindow::CancelWork() {
  startup_->Cancel();
  filler_->Cancel();
  commands_->Cancel();
}

void MainWindow::FetchLessonList() {
  if (commandsHeld_) return;
  if (filler_->Running()) return;               // the list is still filling from the last click
  if (commands_->DownloadAllRunning()) return;  // its rows are being downloaded
  filler_->Start(SeriesIdFromAddress(FromQString(form_.addressBox->text())), form_.lessonList->TakeAllRows());
}

void MainWindow::ShowDownloadMenu() {
  if (commandsHeld_) return;
  form_.downloadMenu->popup(QCursor::pos() + QPoint(3, 3));
}

void MainWindow::DeleteSelectedRow() {
  if (commandsHeld_) return;
  int row = form_.lessonList->CurrentRow();
  if (row < 0) return;
  form_.lessonList->DeleteRow(row);
  // The selection does not wander to the next row: a second "delete" must not
  // remove a row the user never chose.
  form_.lessonList->clearSelection();
}

void MainWindow::DeleteAllRows() {
  if (!commandsHeld_) form_.lessonList->Clear();
}

void MainWindow::DownloadSelected() {
  if (!commandsHeld_) commands_->DownloadSelected();
}

void MainWindow::DownloadAll() {
  if (!commandsHeld_) commands_->DownloadAll();
}

void MainWindow::DownloadFailed() {
  if (!commandsHeld_) commands_->DownloadFailed();
}

void MainWindow::ExportAddresses() {
  if (!commandsHeld_) commands_->ExportAddresses();
}

void MainWindow::PlaySelectedLesson() {
  if (commandsHeld_) return;
  // No row selected: empty text, which stops playback and clears the picture.
  int row = form_.lessonList->CurrentRow();
  panel_.Url(row < 0 ? Text() : form_.lessonList->Cell(row, LessonTable::AddressColumn));
}

}  // namespace lumiq
