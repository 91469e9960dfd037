#include "download/SpeedLimit.h"

namespace lumiq {
namespace {

// A tenth of a second's worth may run ahead, so the pauses stay short.
constexpr double kHeadStartSeconds = 0.1;

}  // namespace

SpeedLimit::SpeedLimit(std::int64_t bytesPerSecond) : bytesPerSecond_(bytesPerSecond) {}

bool SpeedLimit::OverNow() const {
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  return static_cast<double>(written_) > static_cast<double>(bytesPerSecond_) * (seconds + kHeadStartSeconds);
}

}  // namespace lumiq
