#pragma once
// The lesson list 超级列表框1: a view over the lessons' model, the only
// store of the lessons. Rows are addressed by position, as the commands
// address them; each row also has an identity that outlives deletions of
// other rows, so a long command walking the list never acts on the wrong row.
#include <QTableView>

#include "app/LessonListModel.h"

namespace lumiq {

class LessonTable final : public QTableView {
  Q_OBJECT

 public:
  enum Column {
    IndexColumn = LessonListModel::IndexColumn,
    NameColumn = LessonListModel::NameColumn,
    StatusColumn = LessonListModel::StatusColumn,
    AddressColumn = LessonListModel::AddressColumn
  };

  explicit LessonTable(QWidget* parent);

  LessonListModel* Lessons() const { return model_; }
  int RowCount() const { return model_->rowCount(); }
  int AppendRow();                              // an empty row at the end; its position
  int AppendRows(std::vector<LessonRow> rows);  // the position of the first
  void SetCell(int row, int column, std::string_view text);
  // The download progress drawn under the status text, and its tooltip.
  void SetProgress(int row, int percent, const QString& tooltip);
  Text Cell(int row, int column) const;  // empty for a row that does not exist
  void DeleteRow(int row);
  void Clear();
  // Empties the list and hands its rows over, so their memory can be freed
  // off the window thread (100,000 rows take tens of milliseconds to free).
  std::vector<LessonRow> TakeAllRows();
  void ReserveRows(std::size_t count);
  void MakeVisible(int row);
  int CurrentRow() const;  // the first selected row, or -1

  RowId IdOf(int row) const { return model_->IdOf(row); }
  int RowOf(RowId id) const { return model_->RowOf(id); }

 signals:
  void rowDoubleClicked();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  LessonListModel* model_;
};

}  // namespace lumiq
