// Our side of bench/first-frame: one panel made before any round (as the
// window makes it at start-up); once it has printed "ready", one round per
// address read from standard input. A round times from the call of Url() to
// the panel's playbackStarted signal, then checks what was opened, stops
// playback and waits for the file to be closed, so that nothing of ours runs
// while the other side is timed. Prints one line per round:
//   "seconds width height duration"
// and ends with status 1 when a round fails (no start, or no close, within
// 30 s). With LOG, the player writes its log there.
//   first_frame_bench [LOG] < addresses
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMainWindow>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <iostream>
#include <string>

#include "player/MediaPanel.h"

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  QMainWindow window;
  window.setCentralWidget(new QWidget);
  window.resize(1033, 505);
  window.show();
  lumiq::MediaPanel panel(lumiq::PlayerSettings{"null", "null", ""});
  if (panel.Create(window.centralWidget(), 470, 89, 550, 390) == 0) return 1;
  // The player's own log, for the figures inside the player the script reads from both sides.
  if (argc > 1 && !panel.Session()->Mpv().SetString("log-file", argv[1])) return 1;
  std::printf("ready\n");
  std::fflush(stdout);

  std::string url;
  while (std::getline(std::cin, url) && !url.empty()) {
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 elapsed = -1;
    auto started = QObject::connect(panel.Session(), &lumiq::PlayerSession::playbackStarted, [&] {
      elapsed = clock.nsecsElapsed();
      loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    clock.start();
    panel.Url(url);
    if (elapsed < 0) loop.exec();
    QObject::disconnect(started);
    if (elapsed < 0) return 1;
    std::printf("%.6f %d %d %d\n", elapsed / 1e9, panel.ImageSourceWidth(), panel.ImageSourceHeight(),
                panel.Duration());
    std::fflush(stdout);
    // Stopped, and the file closed, before the other side is timed.
    QEventLoop closing;
    auto closed =
        QObject::connect(panel.Session(), &lumiq::PlayerSession::playbackEnded, &closing, &QEventLoop::quit);
    QTimer::singleShot(30000, &closing, [&] { closing.exit(1); });
    panel.Url(std::string());
    const int failed = closing.exec();
    QObject::disconnect(closed);
    if (failed) return 1;
  }
  return 0;
}
