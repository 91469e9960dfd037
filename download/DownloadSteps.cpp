#include "download/DownloadSteps.h"

#include <algorithm>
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

Text WaitingText() {
  static const Text text = Utf8ToGbk("等待网络");
  return text;
}

int ProgressPercent(std::int64_t totalLength, std::int64_t doneLength) {
  if (totalLength <= 0 || doneLength <= 0) return 0;
  double percent = std::trunc(static_cast<double>(doneLength) / static_cast<double>(totalLength) * 100.0);
  // The total of the last lesson is shown until the next one receives, so the
  // ratio can pass 100 for a moment.
  return percent > 100 ? 100 : static_cast<int>(percent);
}

DownloadSteps::DownloadSteps(std::vector<PlannedLesson> lessons, NetworkWaits waits, SteadyNow now)
    : lessons_(std::move(lessons)), waits_(std::move(waits)), now_(std::move(now)), lastProgress_(now_()) {}

DownloadSteps::Decision DownloadSteps::Next(DownloadState managerState,
                                            const std::function<bool(std::uint64_t rowId)>& rowListed) {
  if (current_) return {Decision::Kind::Wait};
  // Another command's task still runs: the engine holds one task at a time.
  const bool managerBusy = managerState == DownloadState::Started || managerState == DownloadState::Receiving;
  Decision decision;
  if (waiting_) {
    const std::uint64_t rowId = lessons_[waiting_->lesson].rowId;
    if (!rowListed(rowId)) {
      waiting_.reset();  // deleted while it waited: its wait is over
    } else if (BoundPassed()) {
      gaveUp_ = true;
      waiting_.reset();
      decision.texts.push_back({rowId, FailedText()});
    } else if (now_() < waiting_->due || managerBusy) {
      return {Decision::Kind::Wait, nullptr, {WaitText(*waiting_)}};
    } else {
      offered_ = waiting_->lesson;  // the wait ends once the manager takes it
      return {Decision::Kind::Start, &lessons_[*offered_], {}};
    }
  }
  if (managerBusy) {
    decision.kind = Decision::Kind::Wait;
    return decision;
  }
  while (next_ < lessons_.size() && !rowListed(lessons_[next_].rowId)) ++next_;  // deleted meanwhile
  if (next_ >= lessons_.size()) {
    decision.kind = Decision::Kind::Done;
    return decision;
  }
  offered_ = next_++;
  bestLength_ = 0;
  backOffStep_ = 0;
  decision.kind = Decision::Kind::Start;
  decision.lesson = &lessons_[*offered_];
  return decision;
}

RowText DownloadSteps::Started(bool accepted) {
  if (!offered_) return {};
  const std::size_t lesson = *offered_;
  offered_.reset();
  if (accepted) {
    // The run's bound counts from its first lesson: a run queued behind
    // another command's task has not waited for the network meanwhile.
    if (!begun_) {
      begun_ = true;
      lastProgress_ = now_();
    }
    current_ = lesson;
    waiting_.reset();
    return {lessons_[lesson].rowId, DownloadingText()};
  }
  if (waiting_ && waiting_->lesson == lesson) {
    // A try again that the engine refused is no answer from the network: the wait goes on.
    waiting_->due = now_() + BackOff(backOffStep_++);
    return WaitText(*waiting_);
  }
  return {lessons_[lesson].rowId, FailedText()};
}

std::vector<RowText> DownloadSteps::Polled(const DownloadProgress& progress) {
  if (!current_) return {};
  const std::size_t lesson = *current_;
  const std::uint64_t rowId = lessons_[lesson].rowId;
  std::vector<RowText> texts{
      {rowId, PercentText(ProgressPercent(progress.totalLength, progress.doneLength))}};
  // Right after the start the length may still be the last task's.
  if (progress.state != DownloadState::Started && progress.doneLength > bestLength_) {
    bestLength_ = progress.doneLength;
    Progressed();
  }
  if (progress.state == DownloadState::Completed) {
    Progressed();
    current_.reset();
    texts.push_back({rowId, FinishedText()});
  } else if (progress.state == DownloadState::Failed) {
    current_.reset();
    for (RowText& text : Ended(lesson, progress.ending)) texts.push_back(std::move(text));
  }
  return texts;
}

std::vector<RowText> DownloadSteps::Ended(std::size_t lesson, TaskEnding ending) {
  const std::uint64_t rowId = lessons_[lesson].rowId;
  switch (ending) {
    case TaskEnding::Network:
      if (gaveUp_ || BoundPassed()) {
        gaveUp_ = true;
        return {{rowId, FailedText()}};
      }
      waiting_ = Wait{lesson, now_() + BackOff(backOffStep_++)};
      return {WaitText(*waiting_)};
    case TaskEnding::Local: {
      // The next lessons would meet the same disk: the run ends, and its rows
      // are left failed for the retry command to pick up.
      std::vector<RowText> texts{{rowId, FailedText()}};
      for (; next_ < lessons_.size(); ++next_) texts.push_back({lessons_[next_].rowId, FailedText()});
      return texts;
    }
    default:
      return {{rowId, FailedText()}};
  }
}

std::chrono::milliseconds DownloadSteps::BackOff(std::size_t step) const {
  if (waits_.backOff.empty()) return {};
  return waits_.backOff[std::min(step, waits_.backOff.size() - 1)];
}

void DownloadSteps::Progressed() {
  backOffStep_ = 0;
  lastProgress_ = now_();
  gaveUp_ = false;
}

RowText DownloadSteps::WaitText(const Wait& wait) const {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(wait.due - now_());
  return {lessons_[wait.lesson].rowId, WaitingText(), std::max(left, std::chrono::milliseconds(0))};
}

}  // namespace lumiq
