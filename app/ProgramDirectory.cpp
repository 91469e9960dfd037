#include "app/ProgramDirectory.h"

#include <QDir>
#include <QStandardPaths>
#include <unistd.h>

#include "app/QtText.h"

namespace lumiq {

Text WritableProgramDirectory(const QString& programDirectory) {
  if (access(QFile::encodeName(programDirectory).constData(), W_OK) == 0) return FromQString(programDirectory);
  QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
  if (downloads.isEmpty()) downloads = QDir::homePath();
  QDir().mkpath(downloads);
  return FromQString(downloads);
}

}  // namespace lumiq
