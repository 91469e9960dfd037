#include "app/CourseCommands.h"

#include "download/AddressExport.h"
#include "download/CourseFiles.h"
#include "lessons/CourseTitle.h"
#include "lessons/QualityTable.h"

namespace lumiq {

// The rows and the quality as they were when the command was given.
struct CourseCommands::TakenRows {
  std::vector<LessonRow> rows;
  std::vector<std::uint64_t> rowIds;
  Quality quality = Quality::StandardDefinition;
  Text seriesPage;
};

CourseCommands::CourseCommands(CommandInputs inputs, DownloadManager& manager, Text programDirectory,
                               NetworkWaits waits, QObject* parent)
    : QObject(parent),
      inputs_(std::move(inputs)),
      manager_(manager),
      programDirectory_(std::move(programDirectory)),
      waits_(std::move(waits)) {
  // Told on the engine's thread once the manager has handled a task's end;
  // the notice is queued to the window thread.
  manager_.SetEndListener([this](DownloadState, TaskEnding) {
    QMetaObject::invokeMethod(this, &CourseCommands::OnTaskEnded, Qt::QueuedConnection);
  });
}

CourseCommands::~CourseCommands() { Cancel(); }

void CourseCommands::Cancel() {
  manager_.SetEndListener(nullptr);
  titleFetches_.CancelAll();
  downloadAllPending_ = false;
  selectedRun_.reset();
  allRun_.reset();
}

CourseCommands::TakenRows CourseCommands::TakeRows(Rows which) const {
  TakenRows taken;
  taken.quality = inputs_.checkedQuality().value_or(Quality::StandardDefinition);
  taken.seriesPage = inputs_.addressText();
  LessonTable* list = inputs_.list;
  auto take = [&](int row) {
    taken.rows.push_back({list->Cell(row, LessonTable::IndexColumn), list->Cell(row, LessonTable::NameColumn),
                          list->Cell(row, LessonTable::StatusColumn),
                          list->Cell(row, LessonTable::AddressColumn)});
    taken.rowIds.push_back(list->IdOf(row));
  };
  if (which == Rows::Selected) {
    if (int row = list->CurrentRow(); row >= 0) take(row);
    return taken;
  }
  const Text failed = FailedText();
  for (int row = 0; row < list->RowCount(); ++row) {
    if (which == Rows::All || list->Cell(row, LessonTable::StatusColumn) == failed) take(row);
  }
  return taken;
}

std::vector<PlannedLesson> CourseCommands::Plan(const TakenRows& taken, const Text& courseTitle) const {
  const Text& extension = TraitsOf(taken.quality).extension;
  std::vector<PlannedLesson> lessons;
  for (std::size_t i = 0; i < taken.rows.size(); ++i) {
    lessons.push_back({taken.rowIds[i], taken.rows[i].downloadAddress,
                       LessonFilePath(programDirectory_, courseTitle, taken.rows[i], extension)});
  }
  return lessons;
}

void CourseCommands::DownloadSelected() {
  // The engine holds one task: while a command watches one, this one would be refused.
  if (DownloadAllRunning() || (selectedRun_ && !selectedRun_->Finished())) return;
  TakenRows taken = TakeRows(Rows::Selected);
  titleFetches_.Run<Text>(
      "lumiq-title",
      [page = taken.seriesPage](Cancellation* cancel) { return FetchCourseTitle(page, cancel); },
      [this, taken](Text title) {
        CreateCourseFolder(programDirectory_, title);
        // No row selected: an empty address, which the engine refuses; nothing is downloaded.
        if (taken.rows.empty()) {
          emit downloadSelectedFinished();
          return;
        }
        if (DownloadAllRunning() || (selectedRun_ && !selectedRun_->Finished())) return;
        selectedRun_ = std::make_unique<DownloadRun>(
            Plan(taken, title), manager_, inputs_.list, [] { return true; }, waits_, this);
        connect(selectedRun_.get(), &DownloadRun::finished, this, &CourseCommands::downloadSelectedFinished);
        selectedRun_->Start();
      });
}

void CourseCommands::DownloadAll() { RunOver(Rows::All, &CourseCommands::downloadAllFinished); }

void CourseCommands::DownloadFailed() { RunOver(Rows::Failed, &CourseCommands::downloadFailedFinished); }

void CourseCommands::RunOver(Rows which, void (CourseCommands::*finished)()) {
  if (DownloadAllRunning()) return;
  downloadAllPending_ = true;
  TakenRows taken = TakeRows(which);
  titleFetches_.Run<Text>(
      "lumiq-title",
      [page = taken.seriesPage](Cancellation* cancel) { return FetchCourseTitle(page, cancel); },
      [this, taken, finished](Text title) {
        downloadAllPending_ = false;
        CreateCourseFolder(programDirectory_, title);
        // It waits for a task "下载选中项" still runs, and starts when it has ended.
        allRun_ = std::make_unique<DownloadRun>(
            Plan(taken, title), manager_, inputs_.list, [this] { return !SelectedRunWatching(); }, waits_,
            this);
        connect(allRun_.get(), &DownloadRun::finished, this, finished);
        allRun_->Start();
      });
}

void CourseCommands::ExportAddresses() {
  TakenRows taken = TakeRows(Rows::All);
  titleFetches_.Run<Text>(
      "lumiq-title",
      [page = taken.seriesPage](Cancellation* cancel) { return FetchCourseTitle(page, cancel); },
      [this, taken](Text title) {
        emit exportWritten(lumiq::ExportAddresses(programDirectory_, title, taken.rows, taken.quality));
      });
}

void CourseCommands::OnTaskEnded() {
  // One task at a time: the run watching it is told first, so the other
  // never reads a newer task's state as its own.
  if (selectedRun_ && selectedRun_->InLesson()) selectedRun_->OnTaskEnded();
  if (allRun_ && !allRun_->Finished()) allRun_->OnTaskEnded();
}

}  // namespace lumiq
