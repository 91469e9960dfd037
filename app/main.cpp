#include <QApplication>
#include <clocale>

#include "app/LumiqAddresses.h"
#include "app/MainWindow.h"
#include "net/TlsTrust.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  std::setlocale(LC_NUMERIC, "C");  // the media player refuses any other numeric locale

  lumiq::TrustExtraCertificates(lumiq::kCompiledInCaPem);
  lumiq::MainWindowSettings settings{lumiq::kSiteUrl, lumiq::kAnnouncementUrl,
                                     QCoreApplication::applicationDirPath().toStdString()};
  lumiq::MainWindow window(std::move(settings));
  window.show();
  window.CenterOnScreen();
  window.OnMainWindowCreated();
  application.exec();
  return 0;  // the program always ends with 0
}
