#include "app/LessonListFiller.h"

#include <pthread.h>

#include <QTimer>
#include <algorithm>
#include <chrono>

namespace lumiq {
namespace {

// Each step adds rows for at most this long before the window processes its
// events; with the repaint that follows (about 2 ms) a turn of the event loop
// stays far under one frame (16 ms), leaving room for the moments another
// thread takes the core.
constexpr auto kStepBudget = std::chrono::milliseconds(4);

}  // namespace

LessonListFiller::LessonListFiller(LessonTable* list, Text siteUrl, QualityReader readQuality,
                                   QObject* parent)
    : QObject(parent), list_(list), siteUrl_(std::move(siteUrl)), readQuality_(std::move(readQuality)) {}

LessonListFiller::~LessonListFiller() { Cancel(); }

void LessonListFiller::Cancel() {
  if (cancel_) cancel_->Cancel();
  if (worker_.joinable()) worker_.join();
  pending_.clear();
  running_ = false;
}

bool LessonListFiller::Start(const Text& seriesId, std::vector<LessonRow> discarded) {
  if (running_) return false;
  running_ = true;
  if (worker_.joinable()) worker_.join();
  cancel_ = std::make_shared<Cancellation>();
  worker_ = std::thread(
      [this, site = siteUrl_, seriesId, cancel = cancel_, discarded = std::move(discarded)]() mutable {
        pthread_setname_np(pthread_self(), "lumiq-fetch");
        std::vector<LessonRow>().swap(discarded);
        std::vector<ListedLesson> lessons = FetchLessons(site, seriesId, cancel.get());
        if (cancel->Cancelled()) return;
        // Queued to the window thread; dropped if the filler is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, cancel, lessons = std::move(lessons)]() mutable {
              if (cancel == cancel_)
                OnLessonsArrived(std::move(lessons));  // not an answer to an abandoned fetch
            },
            Qt::QueuedConnection);
      });
  return true;
}

void LessonListFiller::OnLessonsArrived(std::vector<ListedLesson> lessons) {
  if (!running_) return;  // cancelled meanwhile
  // The worker is ending; it is joined by the next fetch or the exit, never waited for here.
  std::optional<Quality> quality = readQuality_();
  pending_ = quality ? std::move(lessons) : std::vector<ListedLesson>();
  list_->ReserveRows(pending_.size());
  quality_ = quality.value_or(Quality::StandardDefinition);
  next_ = 0;
  AddSomeRows();
}

void LessonListFiller::AddSomeRows() {
  if (!running_) return;  // cancelled meanwhile
  const auto start = std::chrono::steady_clock::now();
  // Rows are made in small batches and handed to the list together, until the step's time is used.
  constexpr std::size_t kBatch = 256;
  std::vector<LessonRow> rows;
  while (next_ < pending_.size() && std::chrono::steady_clock::now() - start < kStepBudget) {
    const std::size_t end = std::min(pending_.size(), next_ + kBatch);
    rows.reserve(end - next_);
    for (; next_ < end; ++next_) {
      // Taken out, so that its texts are freed here, within the step's time.
      ListedLesson lesson = std::move(pending_[next_]);
      rows.push_back({std::to_string(next_ + 1), std::move(lesson.name), Text(),
                      AddressForQuality(lesson.voiceAddress, quality_)});
    }
    list_->AppendRows(std::move(rows));
    rows.clear();
  }
  list_->MakeVisible(list_->RowCount() - 1);
  if (next_ < pending_.size()) {
    QTimer::singleShot(0, this, [this] { AddSomeRows(); });
    return;
  }
  pending_.clear();
  running_ = false;
  emit finished();
}

}  // namespace lumiq
