#include "app/Program.h"

#include <QApplication>

#include "text/FilePath.h"

namespace lumiq {

Program::Program(ProgramSettings settings)
    : manager_(engine_, TextFromPath(settings.programDirectory), &renamePrompt_, settings.tuning),
      panel_(settings.player),
      window_({settings.siteUrl, settings.announcementUrl, settings.programDirectory}, manager_, panel_),
      exitSignals_([this] { window_.close(); }) {
  renamePrompt_.SetDialogParent(&window_);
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
  return QApplication::exec();
}

}  // namespace lumiq
