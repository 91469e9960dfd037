#include "download/RetryBudget.h"

#include <algorithm>

namespace lumiq {
namespace {

// Progress that earns a range its retries back after a failure.
constexpr std::int64_t kProgressForRetries = 64 * 1024;

}  // namespace

RetryBudget::RetryBudget(int retriesPerRange) : retriesPerRange_(retriesPerRange) { Reset(1); }

void RetryBudget::Reset(std::size_t ranges) { left_.assign(ranges, retriesPerRange_); }

bool RetryBudget::ConsumeRetry(std::size_t range, std::int64_t done) {
  if (done >= doneAtLastFailure_ + kProgressForRetries)
    std::fill(left_.begin(), left_.end(), retriesPerRange_);
  doneAtLastFailure_ = std::max(doneAtLastFailure_, done);
  if (range >= left_.size()) return false;
  return left_[range]-- > 0;
}

void RetryBudget::Restart() {
  ++restartsDone_;
  const int fewest = left_.empty() ? 0 : *std::min_element(left_.begin(), left_.end());
  left_.assign(1, std::max(0, fewest));
  // A restart drops the done length: what comes after it is measured from zero.
  doneAtLastFailure_ = 0;
}

std::vector<std::size_t> RetryQueue::TakeDue() {
  const Clock::time_point now = Clock::now();
  std::vector<std::size_t> due;
  for (auto waiting = waiting_.begin(); waiting != waiting_.end();) {
    if (waiting->at > now) {
      ++waiting;
      continue;
    }
    due.push_back(waiting->range);
    waiting = waiting_.erase(waiting);
  }
  return due;
}

}  // namespace lumiq
