#include "app/ProgramDirectory.h"

#include <unistd.h>

#include <QDir>
#include <QStandardPaths>

namespace lumiq {

std::filesystem::path WritableProgramDirectory(const std::filesystem::path& programDirectory,
                                               SaveFolder saveFolder) {
  if (saveFolder == SaveFolder::kBesideProgram && access(programDirectory.c_str(), W_OK) == 0)
    return programDirectory;
  return UserDownloadFolder();
}

std::filesystem::path UserDownloadFolder() {
  QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  if (downloads.isEmpty()) downloads = QDir::homePath();
  QDir().mkpath(downloads);
  return std::filesystem::path(downloads.toStdString());
}

}  // namespace lumiq
