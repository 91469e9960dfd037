#include "app/LessonListModel.h"

#include "app/QtText.h"

namespace lumiq {
namespace {

const Text kNoText;

}  // namespace

LessonListModel::LessonListModel(QObject* parent) : QAbstractTableModel(parent) {}

int LessonListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int LessonListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount;
}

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
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount) return {};
  const Row& row = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case Qt::DisplayRole:
      return ToQString(CellText(index.row(), index.column()));
    case kProgressRole:
      return index.column() == StatusColumn && row.progress >= 0 ? QVariant(row.progress) : QVariant();
    case Qt::ToolTipRole:
      return index.column() == StatusColumn && !row.tooltip.isEmpty() ? row.tooltip : QVariant();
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
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

int LessonListModel::Append(std::vector<LessonRow> rows) {
  const int first = rowCount();
  if (rows.empty()) return first;
  beginInsertRows({}, first, first + static_cast<int>(rows.size()) - 1);
  for (LessonRow& lesson : rows) rows_.push_back({nextId_++, std::move(lesson)});
  endInsertRows();
  return first;
}

const Text& LessonListModel::CellText(int row, int column) const {
  if (row < 0 || row >= rowCount() || column < 0 || column >= ColumnCount) return kNoText;
  return rows_[static_cast<std::size_t>(row)].lesson.*Field(column);
}

void LessonListModel::SetCellText(int row, int column, Text text) {
  if (row < 0 || row >= rowCount() || column < 0 || column >= ColumnCount) return;
  rows_[static_cast<std::size_t>(row)].lesson.*Field(column) = std::move(text);
  emit dataChanged(index(row, column), index(row, column), {Qt::DisplayRole});
}

void LessonListModel::SetProgress(int row, int percent, QString tooltip) {
  if (row < 0 || row >= rowCount()) return;
  Row& target = rows_[static_cast<std::size_t>(row)];
  target.progress = percent;
  target.tooltip = std::move(tooltip);
  emit dataChanged(index(row, StatusColumn), index(row, StatusColumn), {kProgressRole, Qt::ToolTipRole});
}

void LessonListModel::Remove(int row) {
  if (row < 0 || row >= rowCount()) return;
  beginRemoveRows({}, row, row);
  rows_.erase(rows_.begin() + row);
  endRemoveRows();
}

void LessonListModel::Clear() {
  if (rows_.empty()) return;
  beginResetModel();
  rows_.clear();
  endResetModel();
}

std::vector<LessonRow> LessonListModel::TakeAll() {
  std::vector<LessonRow> taken;
  if (rows_.empty()) return taken;
  beginResetModel();
  taken.reserve(rows_.size());
  for (Row& row : rows_) taken.push_back(std::move(row.lesson));
  std::vector<Row>().swap(rows_);
  endResetModel();
  return taken;
}

RowId LessonListModel::IdOf(int row) const {
  return row >= 0 && row < rowCount() ? rows_[static_cast<std::size_t>(row)].id : 0;
}

int LessonListModel::RowOf(RowId id) const {
  for (std::size_t row = 0; row < rows_.size(); ++row) {
    if (rows_[row].id == id) return static_cast<int>(row);
  }
  return -1;
}

}  // namespace lumiq
