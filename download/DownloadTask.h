#pragma once
// One download running on the engine's thread: its connections (one, or
// several byte ranges in parallel when the server accepts ranges), retries
// that resume where a connection broke off, time-outs, the speed limit, and
// the file written under its temporary name (the final path and ";").
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

#include "download/TaskDescription.h"
#include "download/TaskEnding.h"
#include "net/Cancellation.h"

namespace lumiq {

class DownloadTask final {
 public:
  // `share` (may be null) keeps connections for the next task; it outlives the task.
  DownloadTask(TaskDescription description, NetworkOptions options, int id, CURLSH* share = nullptr);
  ~DownloadTask();
  DownloadTask(const DownloadTask&) = delete;
  DownloadTask& operator=(const DownloadTask&) = delete;

  // Runs the transfer to its end; the length the task reached.
  std::int64_t Run();

  // Any thread; wakes the transfer at once.
  void RequestStop();
  std::int64_t DoneLength() const { return done_.load(); }
  // -1 while unknown; once the task has run, its final total: the length of a
  // complete, durable file, and -1 for any other end.
  std::int64_t TotalLength() const { return total_.load(); }
  // Why the task ended; None until Run has returned. Read on the task's thread.
  TaskEnding Ending() const { return ending_; }
  std::int64_t TakeSpeed();  // bytes per second since the last reading
  Text LocalFilePath() const;
  void SetNewFileName(const Text& name);
  const TaskDescription& Description() const { return description_; }
  int Id() const { return id_; }

 private:
  class Transfer;
  friend class Transfer;

  int Raise(int code, std::int64_t value, std::int64_t value2);
  void SetLocalFilePath(Text path);

  TaskDescription description_;
  NetworkOptions options_;
  int id_;
  CURLSH* share_;
  Cancellation stop_;
  std::atomic<std::int64_t> done_{0};
  std::atomic<std::int64_t> total_{-1};
  TaskEnding ending_ = TaskEnding::None;
  mutable std::mutex lock_;  // guards the path and the speed reading
  Text localFilePath_;
  std::int64_t speedMark_ = 0;
  std::chrono::steady_clock::time_point speedSince_ = std::chrono::steady_clock::now();
};

}  // namespace lumiq
