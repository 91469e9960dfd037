#include "app/DownloadRun.h"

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

}  // namespace

DownloadRun::DownloadRun(std::vector<PlannedLesson> lessons, DownloadManager& manager, LessonTable* list,
                         std::function<bool()> mayStart, QObject* parent)
    : QObject(parent),
      steps_(std::move(lessons)),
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
  switch (decision.kind) {
    case DownloadSteps::Decision::Kind::Wait:
      timer_.start(kPollMs);
      return;
    case DownloadSteps::Decision::Kind::Done:
      finished_ = true;
      emit finished();
      return;
    case DownloadSteps::Decision::Kind::Start: {
      bool accepted = manager_.AddDownload(decision.lesson->address, decision.lesson->localPath);
      Write(steps_.Started(accepted));
      // A refused lesson is over: the next one starts at once.
      if (accepted)
        timer_.start(kPollMs);
      else
        QMetaObject::invokeMethod(this, &DownloadRun::Tick, Qt::QueuedConnection);
      return;
    }
  }
}

void DownloadRun::Write(const RowText& text) {
  int row = list_->RowOf(text.rowId);
  if (row >= 0) list_->SetCell(row, LessonTable::StatusColumn, text.status);
}

void DownloadRun::ShowProgress(std::uint64_t rowId, const DownloadProgress& progress) {
  int row = list_->RowOf(rowId);
  if (row >= 0)
    list_->SetProgress(row, ProgressPercent(progress.totalLength, progress.doneLength),
                       ProgressTooltip(progress));
}

}  // namespace lumiq
