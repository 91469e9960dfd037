#include "app/ProgramDirectory.h"

#include <pwd.h>
#include <unistd.h>

#include <QDir>
#include <QStandardPaths>
#include <system_error>

namespace lumiq {
namespace {

namespace fs = std::filesystem;

bool Writable(const fs::path& folder) { return access(folder.c_str(), W_OK) == 0; }

// HOME when it names a folder of its own, else the account's home.
fs::path HomeFolder() {
  const fs::path home = QDir::homePath().toStdString();
  if (home.is_absolute() && home != "/") return home;
  if (const passwd* account = getpwuid(getuid()); account && account->pw_dir && *account->pw_dir)
    return account->pw_dir;
  return home;
}

}  // namespace

fs::path WritableProgramDirectory(const fs::path& programDirectory, SaveFolder saveFolder) {
  std::error_code ignored;
  if (saveFolder == SaveFolder::kBesideProgram && fs::exists(programDirectory / kBuildTreeMarker, ignored) &&
      Writable(programDirectory))
    return programDirectory;
  return UserDownloadFolder();
}

fs::path UserDownloadFolder() {
  const fs::path home = HomeFolder();
  // The desktop's setting is taken as written: a relative or empty one would
  // put the lessons wherever the program was started from.
  fs::path downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation).toStdString();
  if (!downloads.is_absolute() || downloads == "/") downloads = home / "Downloads";
  std::error_code failed;
  fs::create_directories(downloads, failed);
  if (!failed && fs::is_directory(downloads, failed) && Writable(downloads)) return downloads;
  return home;
}

}  // namespace lumiq
