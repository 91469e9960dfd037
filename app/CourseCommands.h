#pragma once
// The commands that save a course: "下载选中项", "全部下载", "重新下载失败项"
// and "导出下载地址".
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
  CourseCommands(CommandInputs inputs, DownloadManager& manager, Text programDirectory, NetworkWaits waits,
                 QObject* parent);
  ~CourseCommands() override;

  void DownloadSelected();
  void DownloadAll();
  // "全部下载" over the rows marked "下载失败", in their order.
  void DownloadFailed();
  void ExportAddresses();

  // From the click of "全部下载" or "重新下载失败项" until its last row: either
  // command again, or "获取列表", is ignored meanwhile.
  bool DownloadAllRunning() const { return downloadAllPending_ || (allRun_ && !allRun_->Finished()); }
  // The exit: title fetches cancelled and joined, runs stopped, no more end notices.
  void Cancel();

 signals:
  void downloadAllFinished();
  void downloadFailedFinished();
  void downloadSelectedFinished();
  void exportWritten(bool written);

 private:
  struct TakenRows;
  enum class Rows { Selected, All, Failed };
  TakenRows TakeRows(Rows which) const;
  // "全部下载" and "重新下载失败项": one run over these rows, ending in `finished`.
  void RunOver(Rows which, void (CourseCommands::*finished)());
  std::vector<PlannedLesson> Plan(const TakenRows& rows, const Text& courseTitle) const;
  void OnTaskEnded();
  bool SelectedRunWatching() const {
    return selectedRun_ && !selectedRun_->Finished() &&
           (selectedRun_->InLesson() || selectedRun_->WaitingForNetwork());
  }

  CommandInputs inputs_;
  DownloadManager& manager_;
  Text programDirectory_;
  NetworkWaits waits_;
  BackgroundJobs titleFetches_;
  std::unique_ptr<DownloadRun> selectedRun_;
  std::unique_ptr<DownloadRun> allRun_;
  bool downloadAllPending_ = false;  // its title is being fetched
};

}  // namespace lumiq
