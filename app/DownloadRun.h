#pragma once
// The window side of one download command: it ticks the command's steps
// about once a second (at once when the manager reports a task's end, and
// when a lesson waiting for the network is due) on its own timer, and writes
// the texts they give into the rows they name, found by row id.
#include <QObject>
#include <QTimer>
#include <functional>

#include "app/LessonTable.h"
#include "download/DownloadManager.h"
#include "download/DownloadSteps.h"

namespace lumiq {

class DownloadRun final : public QObject {
  Q_OBJECT

 public:
  // `mayStart` says whether the engine may be given a new task now (another
  // command's task may still be watched).
  DownloadRun(std::vector<PlannedLesson> lessons, DownloadManager& manager, LessonTable* list,
              std::function<bool()> mayStart, const NetworkWaits& waits, QObject* parent);

  void Start();
  // A task has ended and the manager has handled its end.
  void OnTaskEnded();
  bool InLesson() const { return steps_.InLesson(); }
  bool WaitingForNetwork() const { return steps_.WaitingForNetwork(); }
  bool Finished() const { return finished_; }

 signals:
  void finished();

 private:
  void Tick();
  static int NextTickMs(const std::vector<RowText>& texts);
  void Write(const RowText& text);
  void ShowProgress(std::uint64_t rowId, const DownloadProgress& progress);

  DownloadSteps steps_;
  DownloadManager& manager_;
  LessonTable* list_;
  std::function<bool()> mayStart_;
  QTimer timer_;
  bool finished_ = false;
};

}  // namespace lumiq
