/*
 * Holds the lesson rows as a flat table model, with a second vector of row marks (an id, a
 * progress percent, a tooltip) kept index-aligned with the rows through every append, remove and
 * reset. Cell text is read and written through a column-to-member mapping. Each edit announces
 * only the cell and roles it touched. Callers find rows by id, so they can reach a row after
 * earlier ones are removed.
 */
#include "app/LessonListModel.h"

#include "app/QtText.h"

namespace lumiq {
namespace {

// Returned by reference for out-of-range cells, so that CellText never needs a copy.
const Text kNoText;

}  // namespace

LessonListModel::LessonListModel(QObject* parent) : QAbstractTableModel(parent) {}

int LessonListModel::rowCount(const QModelIndex& parent) const {
  // Only the root has rows; any valid parent has none, as a flat table requires.
  return parent.isValid() ? 0 : static_cast<int>(lessons_.size());
}

int LessonListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

// Any column past the status column maps to the address member, so callers check bounds first.
Text LessonRow::*LessonListModel::Field(int column) {
  switch (column) {
    case IndexColumn:
      return &LessonRow::index;
    case NameColumn:
      return &LessonRow::name;
    case StatusColumn:
      return &LessonRow::downloadStatus;
    default:
      return &LessonRow::downloadAddress;
  }
}

QVariant LessonListModel::data(const QModelIndex& index, int role) const {
  // Bounds are checked before marks_ is indexed by the row.
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount) return {};
  const RowMarks& marks = marks_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      return ToQString(CellText(index.row(), index.column()));
    case kProgressRole:
      // A negative percent gives no value, and the delegate then draws no bar, so SetProgress(row,
      // -1, …) clears it.
      return index.column() == StatusColumn && marks.progress >= 0 ? QVariant(marks.progress) : QVariant();
    case Qt::ToolTipRole:
      // An empty tooltip gives no value, so no tooltip is shown.
      return index.column() == StatusColumn && !marks.tooltip.isEmpty() ? marks.tooltip : QVariant();
    default:
      return {};
  }
}

QVariant LessonListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case IndexColumn:
      return QStringLiteral("序号");
    case NameColumn:
      return QStringLiteral("课程名称(双击可在线播放)");
    case StatusColumn:
      return QStringLiteral("下载状态");
    case AddressColumn:
      return QStringLiteral("下载地址");
    default:
      return {};
  }
}

Qt::ItemFlags LessonListModel::flags(const QModelIndex& index) const {
  // Cells can be selected but not edited.
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

int LessonListModel::Append(std::vector<LessonRow> rows) {
  const int first = rowCount();
  if (rows.empty()) return first;
  // Announced as one block: appending 3 rows to a 10-row model inserts rows 10 through 12.
  beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
  for (LessonRow& lesson : rows) {
    lessons_.push_back(std::move(lesson));
    marks_.push_back({nextId_++});
  }
  endInsertRows();
  // The index of the first new row, which equals the old count even when nothing was added.
  return first;
}

const Text& LessonListModel::CellText(int row, int column) const {
  if (row < 0 || row >= rowCount() || column < 0 || column >= ColumnCount) return kNoText;
  return lessons_[static_cast<std::size_t>(row)].*Field(column);
}

void LessonListModel::SetCellText(int row, int column, Text text) {
  if (row < 0 || row >= rowCount() || column < 0 || column >= ColumnCount) return;
  lessons_[static_cast<std::size_t>(row)].*Field(column) = std::move(text);
  emit dataChanged(index(row, column), index(row, column), {Qt::DisplayRole});
}

void LessonListModel::SetProgress(int row, int percent, QString tooltip) {
  if (row < 0 || row >= rowCount()) return;
  RowMarks& target = marks_[static_cast<std::size_t>(row)];
  target.progress = percent;
  target.tooltip = std::move(tooltip);
  emit dataChanged(index(row, StatusColumn), index(row, StatusColumn), {kProgressRole, Qt::ToolTipRole});
}

void LessonListModel::Remove(int row) {
  if (row < 0 || row >= rowCount()) return;
  // Both vectors are erased at the same index to stay aligned. Later rows shift down by one, but
  // their ids stay, so RowOf still finds them.
  beginRemoveRows({}, row, row);
  lessons_.erase(lessons_.begin() + row);
  marks_.erase(marks_.begin() + row);
  endRemoveRows();
}

void LessonListModel::Clear() {
  // An empty model sends no reset signal.
  if (lessons_.empty()) return;
  beginResetModel();
  lessons_.clear();
  marks_.clear();
  endResetModel();
}

std::vector<LessonRow> LessonListModel::TakeAll() {
  std::vector<LessonRow> taken;
  if (lessons_.empty()) return taken;
  beginResetModel();
  // The whole vector moves out in constant time, and its rows are then freed by the caller.
  taken.swap(lessons_);  // in one step, however long the list
  // Swapped with an empty vector so that its memory is released, not just emptied.
  std::vector<RowMarks>().swap(marks_);
  endResetModel();
  return taken;
}

// Reserving both vectors lets batch appends grow them without repeated reallocation.
void LessonListModel::Reserve(std::size_t count) {
  lessons_.reserve(count);
  marks_.reserve(count);
}

RowId LessonListModel::IdOf(int row) const {
  return row >= 0 && row < rowCount() ? marks_[static_cast<std::size_t>(row)].id : 0;
}

int LessonListModel::RowOf(RowId id) const {
  // A linear search over the marks that returns -1 once the id's row is gone.
  for (std::size_t row = 0; row < marks_.size(); ++row) {
    if (marks_[row].id == id) return static_cast<int>(row);
  }
  return -1;
}

}  // namespace lumiq
