#include <QApplication>
#include <clocale>

#include "app/LumiqAddresses.h"
#include "app/MainWindow.h"
#include "app/ProgramDirectory.h"
#include "app/QtRenamePrompt.h"
#include "download/DownloadManager.h"
#include "net/TlsTrust.h"

int main(int argc, char* argv[]) {
  // The program takes no command-line arguments: Qt is not handed any either.
  int qtArgc = argc > 0 ? 1 : 0;
  QApplication application(qtArgc, argv);
  std::setlocale(LC_NUMERIC, "C");  // the media player refuses any other numeric locale
  lumiq::TrustExtraCertificates(lumiq::kCompiledInCaPem);

  // The program-wide objects, for the whole run.
  lumiq::DownloadEngine engine;
  lumiq::MainWindow window({lumiq::kSiteUrl, lumiq::kAnnouncementUrl,
                            QCoreApplication::applicationDirPath().toStdString()});
  lumiq::QtRenamePrompt renamePrompt(&window);
  lumiq::DownloadManager downloadManager(
      engine, lumiq::WritableProgramDirectory(QCoreApplication::applicationDirPath()), &renamePrompt);

  window.show();
  window.CenterOnScreen();
  window.OnMainWindowCreated();
  application.exec();

  // Exit: a prompt still open is cancelled and a running download stopped
  // before the manager that answers its events goes away.
  renamePrompt.CancelPending();
  engine.DestroyDownloadObject();
  return 0;  // the program always ends with 0
}
