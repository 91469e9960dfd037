#include "download/DownloadManager.h"

#include <pthread.h>

#include <chrono>

#include "download/SafeFileName.h"
#include "download/TaskData.h"
#include "download/TaskFile.h"
#include "text/TextSearch.h"

namespace lumiq {

DownloadManager::DownloadManager(DownloadEngine& engine, Text programDirectory, RenamePrompt* prompt,
                                 DownloadTuning tuning)
    : engine_(engine), programDirectory_(std::move(programDirectory)), prompt_(prompt), tuning_(tuning) {}

DownloadManager::~DownloadManager() {
  if (prompt_) prompt_->CancelPending();
  StopMonitor();
}

bool DownloadManager::AddDownload(const Text& url, std::optional<Text> localPath,
                                  std::optional<bool> askOnConflict) {
  TaskDescription description;
  engine_.SetNetworkOptions(20480, tuning_.retryWaitMs, tuning_.retryCount);
  description.kindFlags = 4096;
  description.url = url;
  Text path = localPath.value_or(Text());
  description.localFilePath = path.empty() ? programDirectory_ + "/" : path;
  description.connectTimeoutMs = description.sendTimeoutMs = description.receiveTimeoutMs = tuning_.timeoutMs;
  description.connections = tuning_.connections;
  description.eventHandler = [this](int code, int source, std::int64_t value, std::int64_t value2, int task) {
    return OnDownloadEvent(code, source, value, value2, task);
  };

  // State and monitor come first, so a task that ends at once is not set back to "started".
  bool startedMonitor = false;
  {
    std::lock_guard guard(lock_);
    askOnConflict_ = askOnConflict.value_or(false);
    state_ = DownloadState::Started;
    localPath_.clear();  // a task that fails early must not delete the last task's file
  }
  {
    std::unique_lock guard(lock_);
    if (!monitorRunning_) {
      if (monitor_.joinable()) {
        guard.unlock();
        monitor_.join();
        guard.lock();
      }
      monitorRunning_ = true;
      monitor_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "lumiq-monitor");
        MonitorLoop();
      });
      startedMonitor = true;
    }
  }
  bool accepted = engine_.AddTask(description);
  if (!accepted && startedMonitor) StopMonitor();  // a refused task gets no monitor
  return accepted;
}

bool DownloadManager::StopDownload() {
  if (prompt_) prompt_->CancelPending();  // a stopped task asks nothing more
  ByteSet data;
  bool stopped = engine_.StopTask(&data, 2);
  std::lock_guard guard(lock_);
  if (stopped) taskData_ = std::move(data);
  return stopped;
}

DownloadProgress DownloadManager::Query() {
  std::lock_guard guard(lock_);
  return {state_, localPath_, totalLength_, doneLength_, speed_};
}

void DownloadManager::QueryDownload(DownloadState* state, Text* localPath, std::int64_t* totalLength,
                                    std::int64_t* doneLength, std::int64_t* speed) {
  DownloadProgress progress = Query();
  if (state) *state = progress.state;
  if (localPath) *localPath = progress.localPath;
  if (totalLength) *totalLength = progress.totalLength;
  if (doneLength) *doneLength = progress.doneLength;
  if (speed) *speed = progress.speed;
}

int DownloadManager::OnDownloadEvent(int code, int, std::int64_t value, std::int64_t, int) {
  switch (code) {
    case kFileExists: {
      bool ask;
      {
        std::lock_guard guard(lock_);
        ask = askOnConflict_;
      }
      if (!ask) return kPickFreeName;
      std::optional<Text> name = prompt_ ? prompt_->AskNewFileName() : std::nullopt;
      Text safe = name ? MakeSafeFileName(*name) : Text();
      if (safe.empty()) return kGiveUp;
      engine_.SetNewFileName(safe);
      return kUseNewFileName;
    }
    case kReceivingStarted: {
      ByteSet data;
      engine_.GetTaskData(&data);
      Text path = engine_.GetLocalFilePath();
      std::lock_guard guard(lock_);
      state_ = DownloadState::Receiving;
      taskData_ = std::move(data);
      totalLength_ = GetTaskDataItem(taskData_, 1, 0);
      localPath_ = std::move(path);
      return 0;
    }
    case kTaskEnded:
      FinishTask(value);
      return 0;
    default:
      return 0;
  }
}

void DownloadManager::FinishTask(std::int64_t reached) {
  Text path;
  bool complete;
  {
    std::lock_guard guard(lock_);
    monitorRunning_ = false;
    doneLength_ = reached;
    complete = totalLength_ == doneLength_ && totalLength_ > 0;
    path = localPath_;
  }
  monitorWake_.notify_all();
  if (complete) {
    if (!path.empty() && path.back() == ';') {
      // Renamed without replacing a file that appeared under the final name meanwhile.
      Text finalPath = path.substr(0, path.size() - 1);
      for (int n = 1; !RenameNoReplace(path, finalPath) && PathExists(finalPath) && n <= 99; ++n) {
        finalPath = NumberedName(path.substr(0, path.size() - 1), n);
      }
      std::lock_guard guard(lock_);
      if (localPath_ == path) localPath_ = finalPath;
    }
    std::lock_guard guard(lock_);
    state_ = DownloadState::Completed;
    return;
  }
  ByteSet data;
  engine_.StopTask(&data, 2);  // the task is detached by now: nothing is left to stop
  if (!path.empty()) std::filesystem::remove(PathFromText(path));
  std::lock_guard guard(lock_);
  state_ = DownloadState::Failed;
}

void DownloadManager::MonitorLoop() {
  std::unique_lock guard(lock_);
  while (monitorRunning_) {
    guard.unlock();
    std::int64_t speed = engine_.GetSpeed();
    std::int64_t done = engine_.GetDoneLength();
    guard.lock();
    if (!monitorRunning_) break;  // the end event has the last word on the length
    speed_ = speed;
    doneLength_ = done;
    monitorWake_.wait_for(guard, std::chrono::seconds(1), [&] { return !monitorRunning_; });
  }
}

void DownloadManager::StopMonitor() {
  {
    std::lock_guard guard(lock_);
    monitorRunning_ = false;
  }
  monitorWake_.notify_all();
  if (monitor_.joinable() && monitor_.get_id() != std::this_thread::get_id()) monitor_.join();
}

}  // namespace lumiq
