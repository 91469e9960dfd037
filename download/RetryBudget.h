#pragma once
// How often a task asks again: each range has its retries, which real
// progress earns back, and the file as a whole has its restarts from zero,
// which have a bound of their own and spend no range's retries.
#include <chrono>
#include <cstdint>
#include <vector>

namespace lumiq {

class RetryBudget final {
 public:
  explicit RetryBudget(int retriesPerRange);

  // A new plan of `ranges` ranges, each with its full retries.
  void Reset(std::size_t ranges);
  // A failure of `range` with `done` bytes of the file written: false when
  // its retries are spent. Progress since the last failure earns every range
  // its retries back, so a long download over a flaky link is not given up on.
  bool ConsumeRetry(std::size_t range, std::int64_t done);

  // A restart from zero: one range, keeping the fewest retries any range had.
  void Restart();
  int RestartsDone() const { return restartsDone_; }

 private:
  int retriesPerRange_;
  std::vector<int> left_;
  std::int64_t doneAtLastFailure_ = 0;
  int restartsDone_ = 0;
};

// The ranges waiting to be asked again, each with its time.
class RetryQueue final {
 public:
  using Clock = std::chrono::steady_clock;

  void Schedule(std::size_t range, Clock::duration wait) { waiting_.push_back({range, Clock::now() + wait}); }
  // Removes and returns the ranges whose time has come.
  std::vector<std::size_t> TakeDue();
  void Clear() { waiting_.clear(); }
  bool Empty() const { return waiting_.empty(); }

 private:
  struct Waiting {
    std::size_t range;
    Clock::time_point at;
  };
  std::vector<Waiting> waiting_;
};

}  // namespace lumiq
