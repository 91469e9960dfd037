#include "app/LessonListFiller.h"

#include <QTimer>
#include <chrono>

namespace lumiq {
namespace {

// Each step adds rows for at most this long before the window processes its events.
constexpr auto kStepBudget = std::chrono::milliseconds(8);

}  // namespace

LessonListFiller::LessonListFiller(LessonTable* list, Text siteUrl, QualityReader readQuality, QObject* parent)
    : QObject(parent), list_(list), siteUrl_(std::move(siteUrl)), readQuality_(std::move(readQuality)) {}

LessonListFiller::~LessonListFiller() {
  if (worker_.joinable()) worker_.join();
}

bool LessonListFiller::Start(const Text& seriesId) {
  if (running_) return false;
  running_ = true;
  if (worker_.joinable()) worker_.join();
  worker_ = std::thread([this, site = siteUrl_, seriesId] {
    std::vector<ListedLesson> lessons = FetchLessons(site, seriesId);
    // Queued to the window thread; dropped if the filler is gone by then.
    QMetaObject::invokeMethod(
        this, [this, lessons = std::move(lessons)]() mutable { OnLessonsArrived(std::move(lessons)); },
        Qt::QueuedConnection);
  });
  return true;
}

void LessonListFiller::OnLessonsArrived(std::vector<ListedLesson> lessons) {
  if (worker_.joinable()) worker_.join();
  std::optional<Quality> quality = readQuality_();
  pending_ = quality ? std::move(lessons) : std::vector<ListedLesson>();
  quality_ = quality.value_or(Quality::StandardDefinition);
  next_ = 0;
  AddSomeRows();
}

void LessonListFiller::AddSomeRows() {
  const auto start = std::chrono::steady_clock::now();
  const std::size_t before = next_;
  while (next_ < pending_.size() && std::chrono::steady_clock::now() - start < kStepBudget) {
    const ListedLesson& lesson = pending_[next_];
    int row = list_->AppendRow();
    list_->SetCell(row, LessonTable::IndexColumn, std::to_string(next_ + 1));
    list_->SetCell(row, LessonTable::NameColumn, lesson.name);
    list_->SetCell(row, LessonTable::AddressColumn, AddressForQuality(lesson.voiceAddress, quality_));
    ++next_;
  }
  if (next_ > before) list_->MakeVisible(list_->RowCount() - 1);
  if (next_ < pending_.size()) {
    QTimer::singleShot(0, this, [this] { AddSomeRows(); });
    return;
  }
  pending_.clear();
  running_ = false;
  emit finished();
}

}  // namespace lumiq
