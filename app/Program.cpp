#include "app/Program.h"

#include <QApplication>

#include "text/FilePath.h"

namespace lumiq {

Program::Program(ProgramSettings settings)
    : manager_(engine_, TextFromPath(settings.programDirectory), &renamePrompt_, settings.tuning),
      panel_(settings.player),
      window_({settings.siteUrl, settings.announcementUrl, settings.programDirectory, settings.exampleSeries,
               settings.networkWaits},
              manager_, panel_, settings.shell ? *settings.shell : desktopShell_),
      exitSignals_([this] { window_.close(); }) {
  renamePrompt_.SetDialogParent(&window_);
  QObject::connect(&window_, &MainWindow::programEnding, [this] {
    ended_ = true;
    window_.close();
    // Inside Run's event loop: it returns, and the exit routine runs. (Outside
    // it, as in a test driving the window, there is no loop to leave.)
    if (running_) QCoreApplication::exit(0);
  });
}

Program::~Program() {
  ExitSignals::RestoreDefaults();
  renamePrompt_.Shutdown();
  window_.CancelWork();
  panel_.Destroy();
  engine_.DestroyDownloadObject();
}

void Program::Start() {
  window_.show();
  window_.CenterOnScreen();
  window_.OnMainWindowCreated();
}

int Program::Run() {
  Start();
  running_ = true;
  QApplication::exec();
  running_ = false;
  return 0;  // the program always ends with 0, also when the version gate ends it
}

}  // namespace lumiq
