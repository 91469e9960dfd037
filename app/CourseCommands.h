#pragma once
// The commands that save a course: "下载选中项", "全部下载" and "导出下载地址".
// Each takes its inputs the moment it is given (rows by id, the quality, the
// address box), fetches the course title off the window thread, then hands
// the lessons to the manager or writes the export. Decisions live in the
// widget-free steps; this side only ticks them and writes rows.
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

#include "app/BackgroundJobs.h"
#include "app/DownloadRun.h"
#include "app/LessonTable.h"
#include "download/DownloadManager.h"

namespace lumiq {

struct CommandInputs {
  LessonTable* list = nullptr;
  std::function<std::optional<Quality>()> checkedQuality;
  std::function<Text()> addressText;  // the course series page
};

class CourseCommands final : public QObject {
  Q_OBJECT

 public:
  CourseCommands(CommandInputs inputs, DownloadManager& manager, Text programDirectory, QObject* parent);
  ~CourseCommands() override;

  void DownloadSelected();
  void DownloadAll();
  void ExportAddresses();

  // From its click until its last row: another "全部下载" or "获取列表" is ignored meanwhile.
  bool DownloadAllRunning() const { return downloadAllPending_ || (allRun_ && !allRun_->Finished()); }
  // The exit: title fetches cancelled and joined, runs stopped, no more end notices.
  void Cancel();

 signals:
  void downloadAllFinished();
  void downloadSelectedFinished();
  void exportWritten(bool written);

 private:
  struct TakenRows;
  TakenRows TakeRows(bool selectedOnly) const;
  std::vector<PlannedLesson> Plan(const TakenRows& rows, const Text& courseTitle) const;
  void OnTaskEnded();
  bool SelectedRunWatching() const {
    return selectedRun_ && !selectedRun_->Finished() && selectedRun_->InLesson();
  }

  CommandInputs inputs_;
  DownloadManager& manager_;
  Text programDirectory_;
  BackgroundJobs titleFetches_;
  std::unique_ptr<DownloadRun> selectedRun_;
  std::unique_ptr<DownloadRun> allRun_;
  bool downloadAllPending_ = false;  // its title is being fetched
};

}  // namespace lumiq
