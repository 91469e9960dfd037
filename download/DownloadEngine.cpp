#include "download/DownloadEngine.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>

#include "download/TaskData.h"
#include "text/TextSearch.h"

namespace lumiq {
namespace {

bool UsableAddress(const Text& url) {
  Text lower = ToLowerAscii(url);
  for (const char* scheme : {"http://", "https://", "ftp://"}) {
    if (lower.rfind(scheme, 0) == 0 && lower.size() > std::char_traits<char>::length(scheme)) return true;
  }
  return false;
}

}  // namespace

DownloadEngine::~DownloadEngine() { DestroyDownloadObject(); }

void DownloadEngine::SetNetworkOptions(int receiveBufferBytes, int retryWaitMs, int retryCount) {
  std::lock_guard guard(lock_);
  options_ = {receiveBufferBytes, retryWaitMs, retryCount};
}

bool DownloadEngine::AddTask(const TaskDescription& description) {
  std::lock_guard guard(lock_);
  if (task_ || !UsableAddress(description.url)) return false;
  TaskDescription forced = description;
  forced.kindFlags |= 4096;  // every task is a download
  task_ = std::make_shared<DownloadTask>(std::move(forced), options_, nextTaskId_++, share_.Get());
  ++runningThreads_;
  std::thread thread([this, task = task_] {
    pthread_setname_np(pthread_self(), "lumiq-task");
    RunTask(task);
  });
  taskThread_ = thread.get_id();
  thread.detach();
  return true;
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
  task.reset();
  std::lock_guard guard(lock_);
  --runningThreads_;
  threadEnded_.notify_all();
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
  StopTask(nullptr, 2);
  std::unique_lock guard(lock_);
  // From a task's own handler its thread cannot be waited for; it ends by itself.
  if (std::this_thread::get_id() == taskThread_) return;
  threadEnded_.wait(guard, [&] { return runningThreads_ == 0; });
}

}  // namespace lumiq
