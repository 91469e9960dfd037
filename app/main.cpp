#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Lumiq课堂全站解析工具（支持在线播放、导出下载地址、选择音频、普清、高清格式）"));
  window.setFixedSize(1033, 505);
  window.show();
  return application.exec();
}
