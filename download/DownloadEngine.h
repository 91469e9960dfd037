#pragma once
// The download engine's object: it holds at most one task, runs its tasks one
// after another on one thread of its own (made with the first task, kept until
// the object is destroyed) and raises the task's events on that thread. The
// task is detached before TaskEnded is raised, so the next task can be added
// the moment the end is seen; it starts once that handler has returned.
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "download/TaskDescription.h"

namespace lumiq {

class CurlShare;
class DownloadTask;

// The stop mode the program stops a task with: the task's data is written.
// The engine stops the task alike in every mode.
inline constexpr int kStopWithTaskData = 2;

class DownloadEngine final {
 public:
  DownloadEngine();
  ~DownloadEngine();
  DownloadEngine(const DownloadEngine&) = delete;
  DownloadEngine& operator=(const DownloadEngine&) = delete;

  void SetNetworkOptions(int receiveBufferBytes, int retryWaitMs, int retryCount);
  // False when a task is attached already, the object is being destroyed or
  // the address cannot be used.
  bool AddTask(const TaskDescription& description);
  // Stops the running task, waiting up to its stop wait (never from the task's
  // own thread); writes its data. False when no task was running.
  bool StopTask(ByteSet* taskData, int stopMode);
  std::int64_t GetSpeed();  // bytes per second; reading resets it
  std::int64_t GetDoneLength();
  void GetTaskData(ByteSet* taskData);
  Text GetLocalFilePath();
  void SetNewFileName(const Text& name);
  // Stops a running task and waits for the engine's thread to end. From a
  // task's own handler it only stops the task; the object itself is never
  // destroyed from there, as its thread goes on after the handler returns.
  void DestroyDownloadObject();

 private:
  std::shared_ptr<DownloadTask> CurrentTask();
  void RunTasks();
  void RunTask(std::shared_ptr<DownloadTask> task);

  std::unique_ptr<CurlShare> share_;  // first in, last out: every task's handles use it
  std::mutex lock_;
  std::condition_variable taskDetached_;
  NetworkOptions options_;
  std::shared_ptr<DownloadTask> task_;
  // The task added and not yet taken by the thread.
  std::shared_ptr<DownloadTask> pending_;
  std::condition_variable taskAdded_;
  int destroying_ = 0;  // DestroyDownloadObject calls under way
  std::condition_variable workerEnded_;
  int workersAlive_ = 0;
  // One thread for every task: a new thread per lesson would start wherever
  // the scheduler puts it, often beside the server, and pay for its stack.
  std::thread worker_;
  std::thread::id taskThread_;
  int nextTaskId_ = 1;
};

}  // namespace lumiq
