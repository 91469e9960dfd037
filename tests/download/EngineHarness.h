#pragma once
// The engine with short time-outs and retry waits, recording the events of
// the tasks it starts.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "download/DownloadEngine.h"

namespace lumiq::test {

// Records the events of the tasks it starts and waits for their ends.
class EngineHarness {
 public:
  EngineHarness() { engine.SetNetworkOptions(20480, 50, 2); }

  TaskDescription Describe(const std::string& url, const std::string& path) {
    TaskDescription description;
    description.url = url;
    description.localFilePath = path;
    description.connectTimeoutMs = description.sendTimeoutMs = description.receiveTimeoutMs = 1000;
    description.eventHandler = [this](int code, int, std::int64_t value, std::int64_t value2, int) {
      std::lock_guard guard(lock);
      events.push_back(code);
      if (code == kReceivingStarted) pathAtStart = engine.GetLocalFilePath();
      if (code == kTaskEnded) {
        reached = value;
        total = value2;
        ++ended;
        endedSignal.notify_all();
      }
      return 0;
    };
    return description;
  }

  // Time-outs of a minute: only a stop, never a timer, ends a stalled task within the wait below.
  TaskDescription DescribeWithLongTimeOuts(const std::string& url, const std::string& path) {
    TaskDescription description = Describe(url, path);
    description.connectTimeoutMs = description.sendTimeoutMs = description.receiveTimeoutMs = 60000;
    return description;
  }

  // Waits for the n-th end; the length it reached. A task that has not ended
  // after 30 s fails the test.
  std::int64_t WaitForEnd(int n = 1) {
    std::unique_lock guard(lock);
    if (!endedSignal.wait_for(guard, std::chrono::seconds(30), [&] { return ended >= n; })) {
      ADD_FAILURE() << "task " << n << " has not ended after 30 s";
      return -2;
    }
    return reached;
  }

  DownloadEngine engine;
  std::mutex lock;
  std::condition_variable endedSignal;
  std::vector<int> events;
  std::string pathAtStart;
  std::int64_t reached = -1;
  std::int64_t total = -2;  // the final total the end event carried
  int ended = 0;
};

}  // namespace lumiq::test
