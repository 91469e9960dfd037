#include "download/DownloadSteps.h"

#include <cmath>

#include "text/CharsetConvert.h"

namespace lumiq {

Text DownloadingText() {
  static const Text text = Utf8ToGbk("正在下载");
  return text;
}

Text PercentText(int percent) {
  static const Text done = Utf8ToGbk("已完成");
  return done + std::to_string(percent) + "%";
}

Text FinishedText() {
  static const Text text = Utf8ToGbk("已经完成");
  return text;
}

Text FailedText() {
  static const Text text = Utf8ToGbk("下载失败");
  return text;
}

int ProgressPercent(std::int64_t totalLength, std::int64_t doneLength) {
  if (totalLength <= 0 || doneLength <= 0) return 0;
  double percent = std::trunc(static_cast<double>(doneLength) / static_cast<double>(totalLength) * 100.0);
  // The total of the last lesson is shown until the next one receives, so the
  // ratio can pass 100 for a moment.
  return percent > 100 ? 100 : static_cast<int>(percent);
}

DownloadSteps::DownloadSteps(std::vector<PlannedLesson> lessons) : lessons_(std::move(lessons)) {}

DownloadSteps::Decision DownloadSteps::Next(DownloadState managerState,
                                            const std::function<bool(std::uint64_t rowId)>& rowListed) {
  if (current_) return {Decision::Kind::Wait};
  // Another command's task still runs: the engine holds one task at a time.
  if (managerState == DownloadState::Started || managerState == DownloadState::Receiving)
    return {Decision::Kind::Wait};
  while (next_ < lessons_.size() && !rowListed(lessons_[next_].rowId)) ++next_;  // deleted meanwhile
  if (next_ >= lessons_.size()) return {Decision::Kind::Done};
  offered_ = next_++;
  return {Decision::Kind::Start, &lessons_[*offered_]};
}

RowText DownloadSteps::Started(bool accepted) {
  if (!offered_) return {};
  const std::uint64_t rowId = lessons_[*offered_].rowId;
  if (accepted) current_ = offered_;
  offered_.reset();
  return {rowId, accepted ? DownloadingText() : FailedText()};
}

std::vector<RowText> DownloadSteps::Polled(const DownloadProgress& progress) {
  if (!current_) return {};
  const std::uint64_t rowId = lessons_[*current_].rowId;
  std::vector<RowText> texts{
      {rowId, PercentText(ProgressPercent(progress.totalLength, progress.doneLength))}};
  if (progress.state == DownloadState::Completed) texts.push_back({rowId, FinishedText()});
  if (progress.state == DownloadState::Failed) texts.push_back({rowId, FailedText()});
  if (progress.state == DownloadState::Completed || progress.state == DownloadState::Failed) current_.reset();
  return texts;
}

}  // namespace lumiq
