#include "app/Program.h"

#include <QApplication>

#include "text/FilePath.h"

namespace lumiq {

Program::Program(ProgramSettings settings)
    : manager_(engine_, TextFromPath(settings.programDirectory), &renamePrompt_, settings.tuning),
      window_({settings.siteUrl, settings.announcementUrl, settings.programDirectory}, manager_),
      exitSignals_([this] { window_.close(); }) {
  renamePrompt_.SetDialogParent(&window_);
}

Program::~Program() {
  ExitSignals::RestoreDefaults();
  renamePrompt_.Shutdown();
  window_.CancelWork();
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
