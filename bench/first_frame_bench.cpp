// The panel playing a local mp4 over HTTP: the time from setting its address
// to the first frame shown, with the player made beforehand (as the window
// makes it at start-up) and, for reference, with the player made in the same
// round. Prints one line per round: "url_to_frame create_to_frame" in seconds.
//   first_frame_bench FILE ROUNDS
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QSignalSpy>
#include <clocale>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "player/MediaPanel.h"
#include "tests/support/FileServer.h"

int main(int argc, char* argv[]) {
  if (argc != 3) return 2;
  QApplication application(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  std::ifstream in(argv[1], std::ios::binary);
  lumiq::test::FileServer server(std::string(std::istreambuf_iterator<char>(in), {}));
  QMainWindow window;
  window.setCentralWidget(new QWidget);
  window.resize(1033, 505);
  window.show();
  const int rounds = std::atoi(argv[2]);
  for (int round = 0; round < rounds; ++round) {
    QElapsedTimer created;
    created.start();
    lumiq::MediaPanel panel(lumiq::PlayerSettings{"null", "null", ""});
    if (panel.Create(window.centralWidget(), 470, 89, 550, 390) == 0) return 1;
    QSignalSpy started(panel.Session(), &lumiq::PlayerSession::playbackStarted);
    QElapsedTimer clock;
    clock.start();
    panel.Url(server.Url("/v.mp4"));
    if (!started.wait(30000)) return 1;
    std::printf("%.6f %.6f\n", clock.nsecsElapsed() / 1e9, created.nsecsElapsed() / 1e9);
    std::fflush(stdout);
  }
  return 0;
}
