#pragma once
// A task's speed limit, shared by its connections: how many bytes may have
// been written by now, and whether a connection must pause.
#include <chrono>
#include <cstdint>

namespace lumiq {

class SpeedLimit final {
 public:
  // `bytesPerSecond` <= 0: no limit.
  explicit SpeedLimit(std::int64_t bytesPerSecond);

  bool Active() const { return bytesPerSecond_ > 0; }
  // True while more has been written than the limit allows by now.
  bool Over() const { return bytesPerSecond_ > 0 && OverNow(); }
  void Count(std::int64_t bytes) { written_ += bytes; }

 private:
  bool OverNow() const;

  std::int64_t bytesPerSecond_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::int64_t written_ = 0;
};

}  // namespace lumiq
