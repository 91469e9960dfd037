#include <QApplication>
#include <QStandardPaths>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/InstallLayout.h"
#include "app/LumiqAddresses.h"
#include "app/Program.h"
#include "app/ProgramDirectory.h"
#include "net/TlsTrust.h"
#include "player/PlayerTrust.h"

int main(int argc, char* argv[]) {
  // The player embeds into an X11 window: a Wayland session runs the program
  // on XWayland, unless a platform was chosen explicitly.
  if (std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "xcb", 1);
  // The program takes no command-line arguments: Qt is not handed any either.
  int qtArgc = argc > 0 ? 1 : 0;
  QApplication application(qtArgc, argv);
  QGuiApplication::setDesktopFileName(QString::fromLatin1(lumiq::kDesktopFileId));
  std::setlocale(LC_NUMERIC, "C");  // the media player refuses any other numeric locale
  lumiq::TrustExtraCertificates(lumiq::kCompiledInCaPem);

  const auto programFolder = std::filesystem::path(QCoreApplication::applicationDirPath().toStdString());
  lumiq::ProgramSettings settings{lumiq::kSiteUrl, lumiq::kAnnouncementUrl,
                                  lumiq::WritableProgramDirectory(programFolder, lumiq::kSaveFolder)};
  settings.exampleSeries = lumiq::kExampleSeries;
  // The player trusts the system's certificates and the compiled-in CA, given as one private file.
  const auto runtimeFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).toStdString();
  const std::filesystem::path trustFile = lumiq::PlayerTrustFile(lumiq::kCompiledInCaPem, runtimeFolder);
  settings.player.caFile = trustFile.string();
  int exitCode = 0;
  {
    lumiq::Program program(std::move(settings));
    exitCode = program.Run();
  }
  // The player is gone with the program: its trust file is not left behind.
  std::error_code ignored;
  if (!trustFile.empty()) std::filesystem::remove(trustFile, ignored);
  return exitCode;
}
