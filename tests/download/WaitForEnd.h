#pragma once
// Polls the manager as the download commands do, until its task has ended; a
// task that has not ended after 30 s fails the test. WaitUntil is the same
// bounded wait for any other condition.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "download/DownloadManager.h"

namespace lumiq::test {

// False, and the test failed saying what was awaited, when `done` is still
// false after 30 s.
template <typename Condition>
bool WaitUntil(Condition done, const std::string& what) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "waited 30 s for " << what;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

inline DownloadProgress WaitForEnd(DownloadManager& manager) {
  for (int i = 0; i < 6000; ++i) {
    DownloadProgress progress = manager.Query();
    if (progress.state == DownloadState::Completed || progress.state == DownloadState::Failed)
      return progress;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ADD_FAILURE() << "the download has not ended after 30 s";
  return manager.Query();
}

}  // namespace lumiq::test
