#include "download/DownloadManager.h"

#include <pthread.h>

#include <chrono>
#include <system_error>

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
  std::unique_lock guard(lock_);
  if (tasksRunning_ > 0) {
    guard.unlock();
    engine_.StopTask(nullptr, kStopWithTaskData);  // the engine holds one task: while ours run, it is ours
    guard.lock();
    allEnded_.wait(guard, [&] { return tasksRunning_ == 0; });
  }
  guard.unlock();
  StopMonitor();
}

void DownloadManager::SetEndListener(EndListener listener) {
  std::lock_guard guard(lock_);
  endListener_ = std::move(listener);
}

bool DownloadManager::AddDownload(const Text& url, std::optional<Text> localPath,
                                  std::optional<bool> askOnConflict) {
  TaskDescription description;
  engine_.SetNetworkOptions(kDefaultReceiveBufferBytes, tuning_.retryWaitMs, tuning_.retryCount);
  description.kindFlags = kDownloadKind;
  description.url = url;
  Text path = localPath.value_or(Text());
  description.localFilePath = path.empty() ? programDirectory_ + "/" : path;
  description.connectTimeoutMs = description.sendTimeoutMs = description.receiveTimeoutMs = tuning_.timeoutMs;
  description.connections = tuning_.connections;

  std::unique_lock guard(lock_);
  const int tag = nextTag_++;
  description.eventHandler = [this, tag](int code, int source, std::int64_t value, std::int64_t value2, int) {
    return OnDownloadEvent(tag, code, source, value, value2);
  };
  // The monitor runs before the task can end, so a task that ends at once is
  // not set back to "started" by it.
  const bool startedMonitor = StartMonitor(guard);
  // The lock is held while the engine decides: the new task's first event
  // waits until its values are set, and a refusal changes nothing.
  const bool accepted = engine_.AddTask(description);
  if (accepted) {
    currentTag_ = tag;
    ++tasksRunning_;
    askOnConflict_ = askOnConflict.value_or(false);
    state_ = DownloadState::Started;
    localPath_.clear();  // a task that fails early must not delete the last task's file
    ending_ = TaskEnding::None;
    // Nor may a poll before the new task's first reading show the last task's lengths.
    doneLength_ = 0;
    totalLength_ = 0;
    return true;
  }
  if (startedMonitor) {
    monitorRunning_ = false;  // a refused task gets no monitor
    guard.unlock();
    StopMonitor();
  }
  return false;
}

bool DownloadManager::StartMonitor(std::unique_lock<std::mutex>& guard) {
  if (monitorRunning_) return false;
  if (monitor_.joinable()) {
    // The last task's monitor is ending; it needs the lock to do so.
    std::thread ending = std::move(monitor_);
    guard.unlock();
    ending.join();
    guard.lock();
    if (monitorRunning_) return false;
  }
  monitorRunning_ = true;
  monitor_ = std::thread([this] {
    pthread_setname_np(pthread_self(), "lumiq-monitor");
    MonitorLoop();
  });
  return true;
}

bool DownloadManager::StopDownload() {
  if (prompt_) prompt_->CancelPending();  // a stopped task asks nothing more
  ByteSet data;
  bool stopped = engine_.StopTask(&data, kStopWithTaskData);
  std::lock_guard guard(lock_);
  if (stopped) taskData_ = std::move(data);
  return stopped;
}

DownloadProgress DownloadManager::Query() {
  std::lock_guard guard(lock_);
  return {state_, localPath_, totalLength_, doneLength_, speed_, ending_};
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

int DownloadManager::OnDownloadEvent(int tag, int code, int source, std::int64_t value, std::int64_t value2) {
  switch (code) {
    case kFileExists: {
      bool ask;
      {
        std::lock_guard guard(lock_);
        ask = tag == currentTag_ && askOnConflict_;
      }
      if (!ask) return kPickFreeName;
      std::optional<Text> name = prompt_ ? prompt_->AskNewFileName() : std::nullopt;
      Text safe = name ? MakeSafeFileName(*name) : Text();
      if (safe.empty()) return kGiveUp;
      engine_.SetNewFileName(safe);
      return kUseNewFileName;
    }
    case kReceivingStarted: {
      // Raised by the task the engine holds, so the engine's values are this task's.
      ByteSet data;
      engine_.GetTaskData(&data);
      Text path = engine_.GetLocalFilePath();
      std::lock_guard guard(lock_);
      partialPaths_[tag] = path;
      if (tag != currentTag_) return 0;
      state_ = DownloadState::Receiving;
      taskData_ = std::move(data);
      totalLength_ = GetTaskDataItem(taskData_, 1, 0);
      localPath_ = std::move(path);
      return 0;
    }
    case kTaskEnded:
      FinishTask(tag, value, value2, static_cast<TaskEnding>(source));
      return 0;
    default:
      return 0;
  }
}

void DownloadManager::FinishTask(int tag, std::int64_t reached, std::int64_t total, TaskEnding ending) {
  Text path;
  bool current;
  {
    std::lock_guard guard(lock_);
    current = tag == currentTag_;
    if (auto found = partialPaths_.find(tag); found != partialPaths_.end()) {
      path = std::move(found->second);
      partialPaths_.erase(found);
    }
    if (current) {
      monitorRunning_ = false;
      doneLength_ = reached;
      if (total >= 0) totalLength_ = total;  // the end knows the length of an answer that gave none
    }
  }
  monitorWake_.notify_all();

  // The end event carries the task's final total: -1 when it is unknown or
  // the file could not be made durable.
  const bool complete = total > 0 && reached == total;
  const DownloadState state = complete ? DownloadState::Completed : DownloadState::Failed;
  // The kind agrees with the state: a task that says complete but whose file
  // is not has failed, as a passing fault.
  if (complete)
    ending = TaskEnding::Complete;
  else if (ending == TaskEnding::Complete || ending == TaskEnding::None)
    ending = TaskEnding::Network;
  Text finalPath = path;
  if (complete && !path.empty() && path.back() == ';') {
    // Renamed without replacing a file that appeared under the final name meanwhile.
    const Text wanted = path.substr(0, path.size() - 1);
    if (RenameNoReplace(path, wanted)) {
      finalPath = wanted;
    } else {
      const Text numbered =
          FirstNumberedName(wanted, [&](const Text& candidate) { return RenameNoReplace(path, candidate); });
      if (!numbered.empty()) finalPath = numbered;  // else the file stays under its partial name
    }
  } else if (!complete && !path.empty()) {
    std::error_code ignored;  // a folder that refuses is left as it is; nothing leaves this thread
    std::filesystem::remove(PathFromText(path), ignored);
  }

  EndListener listener;
  {
    std::lock_guard guard(lock_);
    // A newer task may have been added while the file was handled: its values stay.
    if (tag == currentTag_) {
      state_ = state;
      ending_ = ending;
      if (complete) localPath_ = finalPath;
      listener = endListener_;
    }
  }
  if (listener) listener(state, ending);

  std::lock_guard guard(lock_);
  --tasksRunning_;
  allEnded_.notify_all();  // under the lock: the destructor may go the moment it is released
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
  std::thread ending;
  {
    std::lock_guard guard(lock_);
    if (monitor_.joinable() && monitor_.get_id() != std::this_thread::get_id()) ending = std::move(monitor_);
  }
  if (ending.joinable()) ending.join();
}

}  // namespace lumiq
