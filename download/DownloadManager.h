#pragma once
// The one object through which the program downloads a file: it hands a task
// to the engine, answers the engine's events, and keeps the task's progress
// for the download commands, which poll it. The values it shares between the
// engine's threads, its monitor thread and the window thread pass under one lock.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "download/DownloadEngine.h"
#include "download/RenamePrompt.h"
#include "download/TaskEnding.h"

namespace lumiq {

enum class DownloadState : int { Idle = 0, Started = 1, Receiving = 2, Completed = 3, Failed = 4 };

struct DownloadProgress {
  DownloadState state = DownloadState::Idle;
  Text localPath;
  std::int64_t totalLength = 0;
  std::int64_t doneLength = 0;
  std::int64_t speed = 0;
  TaskEnding ending = TaskEnding::None;  // why the task ended; None while it runs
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
  // Told on the engine's thread once the manager's own end handling of a task
  // has finished (state set, file renamed or removed): the state it ended in
  // and why.
  using EndListener = std::function<void(DownloadState, TaskEnding)>;

  // `programDirectory` (GBK, no trailing "/") stands for an empty local path.
  DownloadManager(DownloadEngine& engine, Text programDirectory, RenamePrompt* prompt = nullptr,
                  DownloadTuning tuning = {});
  // Stops the task it added, if one runs, and waits until every task it added
  // has ended, so no event of the engine reaches a manager that is gone.
  ~DownloadManager();
  DownloadManager(const DownloadManager&) = delete;
  DownloadManager& operator=(const DownloadManager&) = delete;

  // The engine's answer: true when it took the task. A refused call changes
  // nothing of a task that runs.
  bool AddDownload(const Text& url, std::optional<Text> localPath = std::nullopt,
                   std::optional<bool> askOnConflict = std::nullopt);
  bool StopDownload();
  void QueryDownload(DownloadState* state, Text* localPath, std::int64_t* totalLength,
                     std::int64_t* doneLength, std::int64_t* speed);
  DownloadProgress Query();

  void SetEndListener(EndListener listener);

 private:
  // Every task carries the tag its AddDownload gave it, so the end of an
  // older task never touches the values of a newer one.
  int OnDownloadEvent(int tag, int code, int source, std::int64_t value, std::int64_t value2);
  void FinishTask(int tag, std::int64_t reached, std::int64_t total, TaskEnding ending);
  // With the lock held; false when a monitor already runs.
  bool StartMonitor(std::unique_lock<std::mutex>& guard);
  void MonitorLoop();
  void StopMonitor();

  DownloadEngine& engine_;
  Text programDirectory_;
  RenamePrompt* prompt_;
  DownloadTuning tuning_;

  std::mutex lock_;
  std::condition_variable monitorWake_;
  std::condition_variable allEnded_;
  EndListener endListener_;
  int nextTag_ = 1;
  int currentTag_ = 0;                // the newest task the engine took; 0: none yet
  int tasksRunning_ = 0;              // taken by the engine, end not yet handled
  std::map<int, Text> partialPaths_;  // the file each running task writes, by tag
  bool askOnConflict_ = false;
  bool monitorRunning_ = false;
  DownloadState state_ = DownloadState::Idle;
  ByteSet taskData_;
  std::int64_t totalLength_ = 0;
  Text localPath_;
  std::int64_t doneLength_ = 0;
  std::int64_t speed_ = 0;
  TaskEnding ending_ = TaskEnding::None;
  std::thread monitor_;
};

}  // namespace lumiq
