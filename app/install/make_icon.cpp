// Build step: writes the program's icon, as the window draws it, to a PNG
// file for the desktop's menus.   make_icon OUTPUT.png
#include <QGuiApplication>

#include "app/AppIcon.h"

int main(int argc, char* argv[]) {
  if (argc != 2) return 2;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QGuiApplication application(qtArgc, argv);
  return lumiq::MakeAppIcon().pixmap(256, 256).save(QString::fromLocal8Bit(argv[1]), "PNG") ? 0 : 1;
}
