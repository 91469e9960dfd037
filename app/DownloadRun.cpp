#include "app/DownloadRun.h"

#include <QTime>
#include <algorithm>

namespace lumiq {
namespace {

// One poll a second, as the status column has always been refreshed.
constexpr int kPollMs = 1000;

QString Duration(std::int64_t seconds) {
  if (seconds >= 3600)
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QChar('0'))
        .arg(seconds % 60, 2, 10, QChar('0'));
  return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar('0'));
}

// Speed and time left, for the status cell's tooltip.
QString ProgressTooltip(const DownloadProgress& progress) {
  QString speed = QLocale::c().formattedDataSize(progress.speed) + QStringLiteral("/s");
  if (progress.speed <= 0 || progress.totalLength <= 0 || progress.doneLength > progress.totalLength)
    return QStringLiteral("速度 %1").arg(speed);
  std::int64_t left = (progress.totalLength - progress.doneLength) / progress.speed;
  return QStringLiteral("速度 %1，剩余 %2").arg(speed, Duration(left));
}

// When the next try of a lesson waiting for the network comes, for its status cell's tooltip.
QString NextTryTooltip(std::chrono::milliseconds left) {
  const std::int64_t seconds = (left.count() + 999) / 1000;
  return QStringLiteral("网络中断，下次重试 %1（%2 秒后）")
      .arg(QTime::currentTime().addMSecs(static_cast<int>(left.count())).toString(QStringLiteral("HH:mm:ss")))
      .arg(seconds);
}

}  // namespace

DownloadRun::DownloadRun(std::vector<PlannedLesson> lessons, DownloadManager& manager, LessonTable* list,
                         std::function<bool()> mayStart, const NetworkWaits& waits, QObject* parent)
    : QObject(parent),
      steps_(std::move(lessons), waits),
      manager_(manager),
      list_(list),
      mayStart_(std::move(mayStart)) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &DownloadRun::Tick);
}

void DownloadRun::Start() { Tick(); }

void DownloadRun::OnTaskEnded() {
  // The wait ends early: the next lesson follows without an idle second.
  if (!finished_) {
    timer_.stop();
    Tick();
  }
}

void DownloadRun::Tick() {
  if (finished_) return;
  if (steps_.InLesson()) {
    DownloadProgress progress = manager_.Query();
    std::vector<RowText> texts = steps_.Polled(progress);
    if (!texts.empty()) ShowProgress(texts.front().rowId, progress);
    for (const RowText& text : texts) Write(text);
    if (steps_.InLesson()) {
      timer_.start(kPollMs);
      return;
    }
  }
  DownloadState state = mayStart_() ? manager_.Query().state : DownloadState::Started;
  DownloadSteps::Decision decision =
      steps_.Next(state, [this](std::uint64_t rowId) { return list_->RowOf(rowId) >= 0; });
  for (const RowText& text : decision.texts) {
    Write(text);
    // A wait that ended leaves no tooltip about a next try.
    if (!text.nextTryIn && list_->RowOf(text.rowId) >= 0)
      list_->SetProgress(list_->RowOf(text.rowId), -1, {});
  }
  switch (decision.kind) {
    case DownloadSteps::Decision::Kind::Wait:
      timer_.start(NextTickMs(decision.texts));
      return;
    case DownloadSteps::Decision::Kind::Done:
      finished_ = true;
      emit finished();
      return;
    case DownloadSteps::Decision::Kind::Start: {
      bool accepted = manager_.AddDownload(decision.lesson->address, decision.lesson->localPath);
      RowText started = steps_.Started(accepted);
      Write(started);
      // A new try shows no bar or tooltip of an earlier one until its first poll.
      if (accepted && list_->RowOf(started.rowId) >= 0)
        list_->SetProgress(list_->RowOf(started.rowId), -1, {});
      // A refused lesson is over: the next one starts at once.
      if (accepted || steps_.WaitingForNetwork())
        timer_.start(NextTickMs({started}));
      else
        QMetaObject::invokeMethod(this, &DownloadRun::Tick, Qt::QueuedConnection);
      return;
    }
  }
}

int DownloadRun::NextTickMs(const std::vector<RowText>& texts) {
  // A short wait for the network (as tests set it) is not rounded up to a whole poll.
  for (const RowText& text : texts) {
    if (text.nextTryIn)
      return static_cast<int>(std::clamp<std::int64_t>(text.nextTryIn->count(), 1, kPollMs));
  }
  return kPollMs;
}

void DownloadRun::Write(const RowText& text) {
  int row = list_->RowOf(text.rowId);
  if (row < 0) return;
  list_->SetCell(row, LessonTable::StatusColumn, text.status);
  // Each try starts at byte 0: a waiting row shows no bar, and its tooltip when the next try comes.
  if (text.nextTryIn) list_->SetProgress(row, -1, NextTryTooltip(*text.nextTryIn));
}

void DownloadRun::ShowProgress(std::uint64_t rowId, const DownloadProgress& progress) {
  int row = list_->RowOf(rowId);
  if (row >= 0)
    list_->SetProgress(row, ProgressPercent(progress.totalLength, progress.doneLength),
                       ProgressTooltip(progress));
}

}  // namespace lumiq
