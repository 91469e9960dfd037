// Downloads one address through the download manager, as the download
// commands do, for the side-by-side benchmark.
//   download_driver URL OUTPUT_PATH [CONNECTIONS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "download/DownloadManager.h"

int main(int argc, char* argv[]) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s URL OUTPUT_PATH [CONNECTIONS]\n", argv[0]);
    return 2;
  }
  int connections = argc > 3 ? std::atoi(argv[3]) : 1;
  lumiq::DownloadEngine engine;
  lumiq::DownloadTuning tuning;
  tuning.connections = connections;
  lumiq::DownloadManager manager(engine, "/tmp", nullptr, tuning);
  if (!manager.AddDownload(argv[1], std::string(argv[2]))) return 1;
  for (;;) {
    lumiq::DownloadProgress progress = manager.Query();
    if (progress.state == lumiq::DownloadState::Completed) return 0;
    if (progress.state == lumiq::DownloadState::Failed) return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}
