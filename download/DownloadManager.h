#pragma once
// The one object through which the program downloads a file: it hands a task
// to the engine, answers the engine's events, and keeps the task's progress
// for the download commands, which poll it. The values it shares between the
// engine's threads, its monitor thread and the window thread pass under one lock.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "download/DownloadEngine.h"
#include "download/RenamePrompt.h"

namespace lumiq {

enum class DownloadState : int { Idle = 0, Started = 1, Receiving = 2, Completed = 3, Failed = 4 };

struct DownloadProgress {
  DownloadState state = DownloadState::Idle;
  Text localPath;
  std::int64_t totalLength = 0;
  std::int64_t doneLength = 0;
  std::int64_t speed = 0;
};

// The network settings every task gets; tests shorten them, benchmarks add connections.
struct DownloadTuning {
  int timeoutMs = 5000;  // connect, send and receive
  int retryWaitMs = 5000;
  int retryCount = 2;
  int connections = 1;
};

class DownloadManager final {
 public:
  // `programDirectory` (GBK, no trailing "/") stands for an empty local path.
  DownloadManager(DownloadEngine& engine, Text programDirectory, RenamePrompt* prompt = nullptr,
                  DownloadTuning tuning = {});
  ~DownloadManager();
  DownloadManager(const DownloadManager&) = delete;
  DownloadManager& operator=(const DownloadManager&) = delete;

  // The engine's answer: true when it took the task.
  bool AddDownload(const Text& url, std::optional<Text> localPath = std::nullopt,
                   std::optional<bool> askOnConflict = std::nullopt);
  bool StopDownload();
  void QueryDownload(DownloadState* state, Text* localPath, std::int64_t* totalLength,
                     std::int64_t* doneLength, std::int64_t* speed);
  DownloadProgress Query();

  // Called by the engine on its thread.
  int OnDownloadEvent(int code, int source, std::int64_t value, std::int64_t value2, int task);

 private:
  void MonitorLoop();
  void StopMonitor();
  void FinishTask(std::int64_t reached);

  DownloadEngine& engine_;
  Text programDirectory_;
  RenamePrompt* prompt_;
  DownloadTuning tuning_;

  std::mutex lock_;
  std::condition_variable monitorWake_;
  bool askOnConflict_ = false;
  bool monitorRunning_ = false;
  DownloadState state_ = DownloadState::Idle;
  ByteSet taskData_;
  std::int64_t totalLength_ = 0;
  Text localPath_;
  std::int64_t doneLength_ = 0;
  std::int64_t speed_ = 0;
  std::thread monitor_;
};

}  // namespace lumiq
