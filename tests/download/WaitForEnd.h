#pragma once
// Polls the manager as the download commands do, until its task has ended; a
// task that has not ended after 30 s fails the test.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "download/DownloadManager.h"

namespace lumiq::test {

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
