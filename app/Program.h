#pragma once
// The composition root: the program-wide objects, made in an order that lets
// each be given what it needs, and the exit routine, which is the destructor.
// main makes one Program and runs it; a test can make one in-process.
#include <filesystem>

#include "app/DesktopShell.h"
#include "app/ExitSignals.h"
#include "app/MainWindow.h"
#include "app/QtRenamePrompt.h"
#include "download/DownloadEngine.h"
#include "download/DownloadManager.h"
#include "player/MediaPanel.h"

namespace lumiq {

struct ProgramSettings {
  Text siteUrl;                            // the course site, without a trailing "/"
  Text announcementUrl;                    // the announcement page read at start-up
  std::filesystem::path programDirectory;  // where downloads and exports go; writable
  DownloadTuning tuning;
  PlayerSettings player;
  Shell* shell = nullptr;  // the shell's "open"; null: the desktop's
  Text exampleSeries = "352-733331";
  NetworkWaits networkWaits;  // tests shorten them
};

class Program final {
 public:
  // A QApplication must exist.
  explicit Program(ProgramSettings settings);
  // The exit routine: a pending prompt cancelled, every worker cancelled and
  // joined, the running task stopped and its partial file removed; then the
  // objects go in reverse order.
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Shows the window and runs its start-up steps.
  void Start();
  // Start, then the event loop until the window is closed; the exit code.
  int Run();

  MainWindow& Window() { return window_; }
  DownloadManager& Manager() { return manager_; }
  MediaPanel& Panel() { return panel_; }
  // The version gate ended the program (exit code 0).
  bool Ended() const { return ended_; }

 private:
  DesktopShell desktopShell_;
  DownloadEngine engine_;
  QtRenamePrompt renamePrompt_;  // its dialog parent is the window, given once that exists
  DownloadManager manager_;
  MediaPanel panel_;
  MainWindow window_;
  ExitSignals exitSignals_;
  bool ended_ = false;
  bool running_ = false;
};

}  // namespace lumiq
