#pragma once
// The lesson list 超级列表框1: the only store of the lessons. Rows are
// addressed by position, as the commands address them; each row also has an
// identity that outlives deletions of other rows, so a long command walking
// the list never acts on the wrong row.
#include <QTableWidget>
#include <cstdint>

#include "lessons/LessonRow.h"

namespace lumiq {

using RowId = std::uint64_t;

class LessonTable final : public QTableWidget {
  Q_OBJECT

 public:
  enum Column { IndexColumn = 0, NameColumn = 1, StatusColumn = 2, AddressColumn = 3 };

  explicit LessonTable(QWidget* parent);

  int RowCount() const { return rowCount(); }
  int AppendRow();  // an empty row at the end; its position
  void SetCell(int row, int column, std::string_view text);
  // The download progress drawn under the status text, and its tooltip.
  void SetProgress(int row, int percent, const QString& tooltip);
  Text Cell(int row, int column) const;  // empty for an empty cell or a row that does not exist
  void DeleteRow(int row);
  void Clear();
  void MakeVisible(int row);
  int CurrentRow() const;  // the first selected row, or -1

  RowId IdOf(int row) const;
  int RowOf(RowId id) const;  // -1 once the row is gone

 signals:
  void rowDoubleClicked();

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  RowId nextId_ = 1;
};

}  // namespace lumiq
