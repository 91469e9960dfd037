#pragma once
// The program's only window: its controls, which handler each event runs,
// and the steps that run once the window exists.
#include <QMainWindow>
#include <filesystem>
#include <optional>

#include "app/CourseCommands.h"
#include "app/LessonListFiller.h"
#include "app/MainWindowForm.h"

namespace lumiq {

class DownloadManager;
class MediaPanel;
class Shell;
class StartupSequence;

struct MainWindowSettings {
  Text siteUrl;                            // the course site, without a trailing "/"
  Text announcementUrl;                    // the announcement page read at start-up
  std::filesystem::path programDirectory;  // where downloads and exports go
  Text exampleSeries = "352-733331";       // the series the address box shows at start
  NetworkWaits networkWaits;               // how the download commands wait for the network
};

class MainWindow final : public QMainWindow {
  Q_OBJECT

 public:
  MainWindow(MainWindowSettings settings, DownloadManager& manager, MediaPanel& panel, Shell& shell);

  const MainWindowForm& Form() const { return form_; }
  LessonTable* LessonList() const { return form_.lessonList; }
  bool FetchRunning() const { return filler_->Running(); }
  CourseCommands& Commands() { return *commands_; }
  StartupSequence& Startup() { return *startup_; }

  // The checked radio button, tested in the order 单选框1, 单选框2, 单选框3.
  std::optional<Quality> CheckedQuality() const;

  // Runs once the window and its controls exist: the announcement, then the
  // version gate, then the media panel. The commands are held meanwhile.
  void OnMainWindowCreated();
  // From the start-up's beginning until its gate has let it go on, the
  // commands do nothing and their buttons and menu are disabled: no lesson is
  // fetched, saved or played by a program whose version the gate may refuse.
  bool CommandsHeld() const { return commandsHeld_; }
  void CreateMediaPanel();
  void CenterOnScreen();
  // Cancels every exchange the window started and waits for its workers.
  void CancelWork();

 public slots:
  void FetchLessonList();
  void ShowDownloadMenu();
  void DeleteSelectedRow();
  void DeleteAllRows();
  void PlaySelectedLesson();
  void DownloadSelected();
  void DownloadAll();
  void DownloadFailed();
  void ExportAddresses();

 signals:
  void lessonListFilled();
  void programEnding();  // the version gate ends the program

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void HoldCommands(bool held);

  MainWindowSettings settings_;
  DownloadManager& manager_;
  MediaPanel& panel_;
  MainWindowForm form_;
  LessonListFiller* filler_;
  CourseCommands* commands_;
  StartupSequence* startup_;
  bool commandsHeld_ = false;
};

}  // namespace lumiq
