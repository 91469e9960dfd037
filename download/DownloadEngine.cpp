#include "download/DownloadEngine.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <system_error>

#include "download/DownloadTask.h"
#include "download/TaskData.h"
#include "net/CurlShare.h"
#include "net/UrlParts.h"

namespace lumiq {
namespace {

bool UsableAddress(const Text& address) {
  const ParsedUrl url = ParseUrl(address);
  return (url.IsWeb() || url.IsFtp()) && !url.rest.empty();
}

}  // namespace

DownloadEngine::DownloadEngine() : share_(std::make_unique<CurlShare>()) {}

DownloadEngine::~DownloadEngine() { DestroyDownloadObject(); }

void DownloadEngine::SetNetworkOptions(int receiveBufferBytes, int retryWaitMs, int retryCount) {
  std::lock_guard guard(lock_);
  options_ = {receiveBufferBytes, retryWaitMs, retryCount};
}

bool DownloadEngine::AddTask(const TaskDescription& description) {
  std::lock_guard guard(lock_);
  // While the object is being destroyed no task starts: it would outlive the wait.
  if (task_ || destroying_ > 0 || !UsableAddress(description.url)) return false;
  if (!worker_.joinable()) {
    // The thread waits for the lock held here before it looks for a task.
    try {
      worker_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "lumiq-task");
        RunTasks();
      });
    } catch (const std::system_error&) {
      return false;  // no thread to be had: the task is refused and nothing changes
    }
    ++workersAlive_;
    taskThread_ = worker_.get_id();
  }
  TaskDescription forced = description;
  forced.kindFlags |= kDownloadKind;  // every task is a download
  task_ = std::make_shared<DownloadTask>(std::move(forced), options_, nextTaskId_++, share_->Get());
  pending_ = task_;
  taskAdded_.notify_one();
  return true;
}

void DownloadEngine::RunTasks() {
  std::unique_lock guard(lock_);
  for (;;) {
    taskAdded_.wait(guard, [&] { return pending_ || destroying_ > 0; });
    if (!pending_) break;
    std::shared_ptr<DownloadTask> task = std::move(pending_);
    guard.unlock();
    RunTask(std::move(task));
    guard.lock();
  }
  --workersAlive_;
  workerEnded_.notify_all();
}

void DownloadEngine::RunTask(std::shared_ptr<DownloadTask> task) {
  std::int64_t reached = task->Run();
  {
    std::lock_guard guard(lock_);
    if (task_ == task) task_.reset();
  }
  taskDetached_.notify_all();
  if (task->Description().eventHandler)
    task->Description().eventHandler(kTaskEnded, static_cast<int>(task->Ending()), reached,
                                     task->TotalLength(), task->Id());
}

std::shared_ptr<DownloadTask> DownloadEngine::CurrentTask() {
  std::lock_guard guard(lock_);
  return task_;
}

bool DownloadEngine::StopTask(ByteSet* taskData, int /*stopMode: every mode stops the task*/) {
  std::unique_lock guard(lock_);
  std::shared_ptr<DownloadTask> task = task_;
  if (!task) return false;
  task->RequestStop();
  if (std::this_thread::get_id() != taskThread_) {
    auto wait = std::chrono::milliseconds(std::max(0, task->Description().stopWaitMs));
    taskDetached_.wait_for(guard, wait, [&] { return task_ != task; });
  }
  if (taskData) *taskData = EncodeTaskData(task->TotalLength(), task->DoneLength());
  return true;
}

std::int64_t DownloadEngine::GetSpeed() {
  std::shared_ptr<DownloadTask> task = CurrentTask();
  return task ? task->TakeSpeed() : 0;
}

std::int64_t DownloadEngine::GetDoneLength() {
  std::shared_ptr<DownloadTask> task = CurrentTask();
  return task ? task->DoneLength() : 0;
}

void DownloadEngine::GetTaskData(ByteSet* taskData) {
  std::shared_ptr<DownloadTask> task = CurrentTask();
  if (taskData) *taskData = task ? EncodeTaskData(task->TotalLength(), task->DoneLength()) : ByteSet();
}

Text DownloadEngine::GetLocalFilePath() {
  std::shared_ptr<DownloadTask> task = CurrentTask();
  return task ? task->LocalFilePath() : Text();
}

void DownloadEngine::SetNewFileName(const Text& name) {
  if (std::shared_ptr<DownloadTask> task = CurrentTask()) task->SetNewFileName(name);
}

void DownloadEngine::DestroyDownloadObject() {
  std::unique_lock guard(lock_);
  // From a task's own handler the thread cannot be waited for: it ends with the engine.
  if (std::this_thread::get_id() == taskThread_) {
    guard.unlock();
    StopTask(nullptr, kStopWithTaskData);
    return;
  }
  // Counted before the stop: no task added from now on can outlast it.
  ++destroying_;
  taskAdded_.notify_all();
  guard.unlock();
  StopTask(nullptr, kStopWithTaskData);
  guard.lock();
  // Another caller may hold the thread to join: the count tells when it has ended.
  workerEnded_.wait(guard, [&] { return workersAlive_ == 0; });
  std::thread worker = std::move(worker_);
  taskThread_ = {};
  guard.unlock();
  if (worker.joinable()) worker.join();
  guard.lock();
  --destroying_;  // a task added later gets a thread again
}

}  // namespace lumiq
