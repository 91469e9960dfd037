#pragma once
#include <QString>

#include "text/Text.h"

namespace lumiq {

// The folder downloads and exports go into (GBK): the program's own folder,
// or the user's download folder when the program's folder cannot be written
// (a system-wide install).
Text WritableProgramDirectory(const QString& programDirectory);

}  // namespace lumiq
