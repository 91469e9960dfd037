#pragma once
// Lets one thread abort the exchanges another thread runs: the window's exit
// cancels a worker's fetch instead of waiting for its time-out. An exchange
// waits on a curl multi handle, which the canceller wakes at once.
#include <atomic>
#include <mutex>

// A curl multi handle, declared as <curl/multi.h> does, so that this header
// does not bring curl to the layers above net/.
typedef void CURLM;

namespace lumiq {

class Cancellation final {
 public:
  Cancellation() = default;
  Cancellation(const Cancellation&) = delete;
  Cancellation& operator=(const Cancellation&) = delete;

  // Any thread; every exchange running under it, and every later one, ends at once.
  void Cancel();
  bool Cancelled() const { return cancelled_.load(); }

  // The exchange's thread registers the handle it waits on for the length of the wait.
  void Attach(CURLM* multi);
  void Detach();

 private:
  std::atomic<bool> cancelled_{false};
  std::mutex lock_;
  CURLM* waiting_ = nullptr;
};

}  // namespace lumiq
