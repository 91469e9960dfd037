#pragma once
// Fills the lesson list for one fetch: the request, conversion and parse run
// on a worker thread; the rows are then added on the window thread in short
// steps, so the list grows visibly and the window stays responsive.
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "app/LessonTable.h"
#include "lessons/LessonFetch.h"

namespace lumiq {

class LessonListFiller final : public QObject {
  Q_OBJECT

 public:
  using QualityReader = std::function<std::optional<Quality>()>;

  LessonListFiller(LessonTable* list, Text siteUrl, QualityReader readQuality, QObject* parent);
  ~LessonListFiller() override;

  // False, and nothing done, while an earlier fetch is still filling the list.
  // `discarded`: the rows of the last list, freed on the worker.
  bool Start(const Text& seriesId, std::vector<LessonRow> discarded = {});
  bool Running() const { return running_; }
  // Ends a fetch still waiting for the site and waits for its worker.
  void Cancel();

 signals:
  void finished();

 private:
  void OnLessonsArrived(std::vector<ListedLesson> lessons);
  void AddSomeRows();

  LessonTable* list_;
  Text siteUrl_;
  QualityReader readQuality_;
  std::shared_ptr<Cancellation> cancel_;
  std::thread worker_;
  bool running_ = false;
  std::vector<ListedLesson> pending_;
  std::size_t next_ = 0;
  Quality quality_ = Quality::StandardDefinition;
};

}  // namespace lumiq
