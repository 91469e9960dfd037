#pragma once
// The decisions of the download commands, without widgets or timers: which
// lesson starts next, what its row shows after the manager's answer and
// after each poll, and when a lesson is over. "Download all" walks every
// planned lesson; "download selected" is the same walk over one. The window
// ticks the steps (about once a second, and at once when a task has ended)
// and writes the texts into the rows they name.
//
// A lesson whose task ends for a network fault is not over: its row waits for
// the network and the same lesson is tried again after a back-off, the queue
// behind it waiting too. Each try starts at byte 0; a try that gets further
// than the lesson ever got is progress and starts the back-off afresh. A run
// in which no lesson made progress for the bound stops waiting: the waiting
// row fails, and so does every network fault until a lesson makes progress
// again. A lesson the server refuses fails and the next one starts; a local
// fault (disk full, no permission) ends the run, every row not done failed.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "download/DownloadManager.h"

namespace lumiq {

// A lesson as the command took it when it was given.
struct PlannedLesson {
  std::uint64_t rowId = 0;  // the row's identity in the list, which outlives deletions of others
  Text address;             // column 3, as the fetch stored it
  Text localPath;
};

struct RowText {
  std::uint64_t rowId = 0;
  Text status;  // GBK
  // For a row waiting for the network: the time left until its next try.
  std::optional<std::chrono::milliseconds> nextTryIn;
};

// How long a run waits for the network.
struct NetworkWaits {
  // Before the first, second… try again; the last one repeats.
  std::vector<std::chrono::milliseconds> backOff{std::chrono::seconds(5), std::chrono::seconds(10),
                                                 std::chrono::seconds(20), std::chrono::seconds(40),
                                                 std::chrono::seconds(60)};
  // The run stops waiting after this long without progress of any lesson.
  std::chrono::milliseconds bound = std::chrono::minutes(30);
};

// A steady clock; tests give one they move by hand.
using SteadyNow = std::function<std::chrono::steady_clock::time_point()>;

// The row texts of a download.
Text DownloadingText();         // "正在下载"
Text PercentText(int percent);  // "已完成" + percent + "%"
Text FinishedText();            // "已经完成"
Text FailedText();              // "下载失败"
Text WaitingText();             // "等待网络"

// Done ÷ total in whole percent, truncated; 0 while the total is unknown or 0,
// never below 0 or above 100.
int ProgressPercent(std::int64_t totalLength, std::int64_t doneLength);

class DownloadSteps final {
 public:
  explicit DownloadSteps(std::vector<PlannedLesson> lessons, NetworkWaits waits = {},
                         SteadyNow now = &std::chrono::steady_clock::now);

  struct Decision {
    enum class Kind { Start, Wait, Done } kind = Kind::Done;
    const PlannedLesson* lesson = nullptr;  // for Start
    std::vector<RowText> texts;             // to write first: a waiting row's countdown, or its end
  };
  // Between lessons: the next one to hand to the manager (a waiting lesson
  // once its time has come, else the next planned one), skipping rows no
  // longer listed; Wait while a lesson waits for the network or a task the
  // steps did not start still runs.
  Decision Next(DownloadState managerState, const std::function<bool(std::uint64_t rowId)>& rowListed);

  // The manager's answer for the lesson Next gave. A refused task fails its
  // row and the next lesson is due; a refused try of a waiting lesson waits on.
  RowText Started(bool accepted);

  // One poll of the manager while a lesson runs: its percentage, then what
  // its end makes of the row once the task has ended.
  std::vector<RowText> Polled(const DownloadProgress& progress);

  bool InLesson() const { return current_.has_value(); }
  bool WaitingForNetwork() const { return waiting_.has_value(); }
  bool Done() const { return !current_ && !waiting_ && next_ >= lessons_.size(); }

 private:
  struct Wait {
    std::size_t lesson = 0;
    std::chrono::steady_clock::time_point due;
  };
  std::vector<RowText> Ended(std::size_t lesson, TaskEnding ending);
  std::chrono::milliseconds BackOff(std::size_t step) const;
  bool BoundPassed() const { return now_() - lastProgress_ >= waits_.bound; }
  void Progressed();
  RowText WaitText(const Wait& wait) const;

  std::vector<PlannedLesson> lessons_;
  NetworkWaits waits_;
  SteadyNow now_;
  std::size_t next_ = 0;
  std::optional<std::size_t> current_;
  std::optional<std::size_t> offered_;
  std::optional<Wait> waiting_;
  // Of the lesson being tried: the furthest any try got, and the back-off step due after a network fault.
  std::int64_t bestLength_ = 0;
  std::size_t backOffStep_ = 0;
  std::chrono::steady_clock::time_point lastProgress_;  // of any lesson; the run's start at first
  bool begun_ = false;                                  // the engine took a lesson of this run
  bool gaveUp_ = false;  // the bound passed: network faults fail at once until progress
};

}  // namespace lumiq
