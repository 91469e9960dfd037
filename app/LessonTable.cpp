#include "app/LessonTable.h"

#include <QHeaderView>
#include <QMouseEvent>

#include "app/LessonItemDelegate.h"
#include "app/QtText.h"

namespace lumiq {
namespace {

constexpr int kIdRole = Qt::UserRole + 1;

}  // namespace

LessonTable::LessonTable(QWidget* parent) : QTableWidget(0, 4, parent) {
  setHorizontalHeaderLabels({QStringLiteral("序号"), QStringLiteral("课程名称(双击可在线播放)"),
                             QStringLiteral("下载状态"), QStringLiteral("下载地址")});
  QHeaderView* header = horizontalHeader();
  header->setSectionsClickable(false);
  header->setSectionsMovable(false);
  header->setHighlightSections(false);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  header->setMinimumSectionSize(0);
  header->setStretchLastSection(false);
  setColumnWidth(IndexColumn, 40);
  setColumnWidth(NameColumn, 300);
  setColumnWidth(StatusColumn, 98);
  setColumnWidth(AddressColumn, 0);
  setColumnHidden(AddressColumn, true);
  verticalHeader()->setVisible(false);
  verticalHeader()->setDefaultSectionSize(20);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(true);
  setSortingEnabled(false);
  setWordWrap(false);
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setContextMenuPolicy(Qt::CustomContextMenu);
  setItemDelegate(new LessonItemDelegate(StatusColumn, this));
  // The selection is not drawn while the list lacks the focus.
  QPalette colours = palette();
  colours.setColor(QPalette::Inactive, QPalette::Highlight, colours.color(QPalette::Active, QPalette::Base));
  colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   colours.color(QPalette::Active, QPalette::Text));
  setPalette(colours);
}

int LessonTable::AppendRow() {
  int row = rowCount();
  insertRow(row);
  for (int column = 0; column < columnCount(); ++column) setItem(row, column, new QTableWidgetItem());
  item(row, IndexColumn)->setData(kIdRole, QVariant::fromValue<qulonglong>(nextId_++));
  return row;
}

void LessonTable::SetCell(int row, int column, std::string_view text) {
  if (QTableWidgetItem* cell = item(row, column)) cell->setText(ToQString(text));
}

void LessonTable::SetProgress(int row, int percent, const QString& tooltip) {
  if (QTableWidgetItem* cell = item(row, StatusColumn)) {
    cell->setData(LessonItemDelegate::kProgressRole, percent);
    cell->setToolTip(tooltip);
  }
}

Text LessonTable::Cell(int row, int column) const {
  const QTableWidgetItem* cell = item(row, column);
  return cell ? FromQString(cell->text()) : Text();
}

void LessonTable::DeleteRow(int row) {
  if (row >= 0 && row < rowCount()) removeRow(row);
  // No current cell is left behind for a focus frame to be drawn around.
  setCurrentIndex(QModelIndex());
}

void LessonTable::Clear() { setRowCount(0); }

void LessonTable::MakeVisible(int row) {
  if (QTableWidgetItem* cell = item(row, IndexColumn)) scrollToItem(cell);
}

int LessonTable::CurrentRow() const {
  int first = -1;
  for (const QModelIndex& index : selectionModel()->selectedRows()) {
    if (first < 0 || index.row() < first) first = index.row();
  }
  return first;
}

RowId LessonTable::IdOf(int row) const {
  const QTableWidgetItem* cell = item(row, IndexColumn);
  return cell ? cell->data(kIdRole).toULongLong() : 0;
}

int LessonTable::RowOf(RowId id) const {
  for (int row = 0; row < rowCount(); ++row) {
    if (IdOf(row) == id) return row;
  }
  return -1;
}

void LessonTable::mouseDoubleClickEvent(QMouseEvent* event) {
  QTableWidget::mouseDoubleClickEvent(event);  // selects the row under the pointer first
  emit rowDoubleClicked();
}

}  // namespace lumiq
