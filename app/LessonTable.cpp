/*
 * A table view over a LessonListModel it creates as its own child, passing row edits through to
 * the model by position. The constructor fixes the look: four columns with set widths and the
 * address column hidden, rows of a fixed 20 pixels, single whole-row selection, no editing or
 * sorting, and a delegate for the status column. DeleteRow clears the current index after the
 * removal. CurrentRow reads the selection model. A double click emits rowDoubleClicked once the
 * base view has handled it.
 */
#include "app/LessonTable.h"

#include <QHeaderView>
#include <QMouseEvent>

#include "app/LessonItemDelegate.h"
#include "app/QtText.h"

namespace lumiq {

// The model's parent is the table, so Qt deletes the two together. setModel comes first because
// the column widths and the hidden column below act on header sections that exist only once the
// model supplies its columns.
LessonTable::LessonTable(QWidget* parent) : QTableView(parent), model_(new LessonListModel(this)) {
  setModel(model_);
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
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);  // every row alike: no per-row bookkeeping
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(true);
  setSortingEnabled(false);
  setWordWrap(false);
  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setContextMenuPolicy(Qt::CustomContextMenu);
  // The delegate is given the status column, where the progress set by SetProgress is drawn under
  // the text.
  setItemDelegate(new LessonItemDelegate(StatusColumn, this));
  // The selection is not drawn while the list lacks the focus.
  QPalette colours = palette();
  // Unfocused, the highlight takes the active base colour and the highlighted text takes the
  // normal text colour, so a selected row looks like any other row.
  colours.setColor(QPalette::Inactive, QPalette::Highlight, colours.color(QPalette::Active, QPalette::Base));
  colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                   colours.color(QPalette::Active, QPalette::Text));
  setPalette(colours);
}

// One default row wrapped in a vector; with 3 rows already there, it returns 3.
int LessonTable::AppendRow() { return model_->Append({LessonRow{}}); }

int LessonTable::AppendRows(std::vector<LessonRow> rows) { return model_->Append(std::move(rows)); }

void LessonTable::SetCell(int row, int column, std::string_view text) {
  model_->SetCellText(row, column, Text(text));
}

void LessonTable::SetProgress(int row, int percent, const QString& tooltip) {
  model_->SetProgress(row, percent, tooltip);
}

Text LessonTable::Cell(int row, int column) const { return model_->CellText(row, column); }

void LessonTable::DeleteRow(int row) {
  model_->Remove(row);
  // No current cell is left behind for a focus frame to be drawn around.
  setCurrentIndex(QModelIndex());
}

void LessonTable::Clear() { model_->Clear(); }

std::vector<LessonRow> LessonTable::TakeAllRows() { return model_->TakeAll(); }

void LessonTable::ReserveRows(std::size_t count) { model_->Reserve(count); }

void LessonTable::MakeVisible(int row) {
  // An out-of-range row, including -1 from CurrentRow, is ignored.
  if (row >= 0 && row < RowCount()) scrollTo(model_->index(row, IndexColumn));
}

int LessonTable::CurrentRow() const {
  // Single selection allows at most one selected row, but the loop still keeps the lowest; with
  // nothing selected the result stays -1.
  int first = -1;
  for (const QModelIndex& index : selectionModel()->selectedRows()) {
    if (first < 0 || index.row() < first) first = index.row();
  }
  return first;
}

void LessonTable::mouseDoubleClickEvent(QMouseEvent* event) {
  QTableView::mouseDoubleClickEvent(event);  // selects the row under the pointer first
  emit rowDoubleClicked();
}

}  // namespace lumiq
