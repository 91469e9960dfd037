#pragma once
// The no-data timer of a transfer: curl's progress callback reports the byte
// counts, and a transfer whose counts have not moved for longer than the
// limit has gone silent. Header bytes and a resume after a pause count as
// activity too.
#include <chrono>
#include <cstdint>

namespace lumiq {

class IdleTracker final {
 public:
  explicit IdleTracker(std::chrono::milliseconds limit) : limit_(limit) {}

  void Touch() { lastActivity_ = std::chrono::steady_clock::now(); }
  // From the progress callback: true once neither count moved for longer than the limit.
  bool Expired(std::int64_t down, std::int64_t up) {
    auto now = std::chrono::steady_clock::now();
    if (down != lastDown_ || up != lastUp_) {
      lastDown_ = down;
      lastUp_ = up;
      lastActivity_ = now;
      return false;
    }
    return now - lastActivity_ > limit_;
  }

 private:
  std::chrono::milliseconds limit_;
  std::int64_t lastDown_ = -1;
  std::int64_t lastUp_ = -1;
  std::chrono::steady_clock::time_point lastActivity_ = std::chrono::steady_clock::now();
};

}  // namespace lumiq
