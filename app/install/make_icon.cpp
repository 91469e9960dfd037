// Build step: writes the program's icon, as the window draws it, as PNG files
// for the desktop's menus, one a size, in the icon theme's layout:
//   make_icon FOLDER NAME SIZE...   writes FOLDER/<size>x<size>/apps/NAME.png
#include <QDir>
#include <QGuiApplication>

#include "app/AppIcon.h"

int main(int argc, char* argv[]) {
  if (argc < 4) return 2;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QGuiApplication application(qtArgc, argv);
  const QIcon icon = lumiq::MakeAppIcon();
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const QString name = QString::fromLocal8Bit(argv[2]);
  for (int i = 3; i < argc; ++i) {
    const int size = QString::fromLatin1(argv[i]).toInt();
    if (size <= 0) return 2;
    const QString sizeFolder = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
    if (!QDir().mkpath(sizeFolder)) return 1;
    if (!icon.pixmap(size, size).save(sizeFolder + '/' + name + ".png", "PNG")) return 1;
  }
  return 0;
}
