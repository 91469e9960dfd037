/*
 * Opens a web address through the desktop's default handler, parsing it strictly.
 */
#include "app/DesktopShell.h"

#include <QDesktopServices>
#include <QUrl>

#include "app/QtText.h"

namespace lumiq {

void DesktopShell::Open(const Text& address) {
  QDesktopServices::openUrl(QUrl(ToQString(address), QUrl::StrictMode));
}

}  // namespace lumiq
