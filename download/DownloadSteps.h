#pragma once
// The decisions of the download commands, without widgets or timers: which
// lesson starts next, what its row shows after the manager's answer and
// after each poll, and when a lesson is over. "Download all" walks every
// planned lesson; "download selected" is the same walk over one. The window
// ticks the steps (about once a second, and at once when a task has ended)
// and writes the texts into the rows they name.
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
};

// The row texts of a download.
Text DownloadingText();         // "正在下载"
Text PercentText(int percent);  // "已完成" + percent + "%"
Text FinishedText();            // "已经完成"
Text FailedText();              // "下载失败"

// Done ÷ total in whole percent, truncated; 0 while the total is unknown or 0,
// never below 0 or above 100.
int ProgressPercent(std::int64_t totalLength, std::int64_t doneLength);

class DownloadSteps final {
 public:
  explicit DownloadSteps(std::vector<PlannedLesson> lessons);

  struct Decision {
    enum class Kind { Start, Wait, Done } kind = Kind::Done;
    const PlannedLesson* lesson = nullptr;  // for Start
  };
  // Between lessons: the next one to hand to the manager, skipping rows no
  // longer listed; Wait while a task the steps did not start still runs.
  Decision Next(DownloadState managerState, const std::function<bool(std::uint64_t rowId)>& rowListed);

  // The manager's answer for the lesson Next gave. A refused task fails its
  // row and the next lesson is due.
  RowText Started(bool accepted);

  // One poll of the manager while a lesson runs: its percentage, then
  // "已经完成" or "下载失败" once the task has ended.
  std::vector<RowText> Polled(const DownloadProgress& progress);

  bool InLesson() const { return current_.has_value(); }
  bool Done() const { return !current_ && next_ >= lessons_.size(); }

 private:
  std::vector<PlannedLesson> lessons_;
  std::size_t next_ = 0;
  std::optional<std::size_t> current_;
  std::optional<std::size_t> offered_;
};

}  // namespace lumiq
