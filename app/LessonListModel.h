#pragma once
// The lessons of the list as a model: GBK rows addressed by position and by
// a row id that outlives the deletion of other rows. A text becomes a
// QString only when the view asks for it to paint.
#include <QAbstractTableModel>
#include <cstdint>
#include <vector>

#include "lessons/LessonRow.h"

namespace lumiq {

using RowId = std::uint64_t;

class LessonListModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  enum Column { IndexColumn = 0, NameColumn = 1, StatusColumn = 2, AddressColumn = 3, ColumnCount = 4 };
  static constexpr int kProgressRole = Qt::UserRole + 2;

  explicit LessonListModel(QObject* parent);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Appends the rows in one step; the position of the first.
  int Append(std::vector<LessonRow> rows);
  const Text& CellText(int row, int column) const;  // empty for a row or column that does not exist
  void SetCellText(int row, int column, Text text);
  void SetProgress(int row, int percent, QString tooltip);
  void Remove(int row);
  void Clear();
  std::vector<LessonRow> TakeAll();
  // Room for this many rows in all, so filling never moves the rows already there.
  void Reserve(std::size_t count);
  RowId IdOf(int row) const;
  int RowOf(RowId id) const;

 private:
  // What the list adds to a lesson, kept beside the lessons so that the
  // lessons can be handed away whole in one step.
  struct RowMarks {
    RowId id;
    int progress = -1;  // no bar until a download reports
    QString tooltip;
  };
  static Text LessonRow::*Field(int column);

  std::vector<LessonRow> lessons_;
  std::vector<RowMarks> marks_;  // one per lesson, same position
  RowId nextId_ = 1;
};

}  // namespace lumiq
