/*
 * Draws each cell in the default style, minus its focus state. Only in the status column, and only
 * when the progress role is set, a translucent highlight bar is laid across the part of the cell
 * that the percentage gives.
 */
#include "app/LessonItemDelegate.h"

#include <QPainter>
#include <algorithm>

namespace lumiq {

LessonItemDelegate::LessonItemDelegate(int statusColumn, QObject* parent)
    : QStyledItemDelegate(parent), statusColumn_(statusColumn) {}

void LessonItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  QStyleOptionViewItem cell(option);
  cell.state &= ~QStyle::State_HasFocus;
  QStyledItemDelegate::paint(painter, cell, index);
  if (index.column() != statusColumn_) return;
  QVariant progress = index.data(kProgressRole);
  if (!progress.isValid()) return;
  QRect bar = option.rect.adjusted(1, 1, -1, -1);
  // Scaled by the percentage, clamped to 0 to 100. An inner width of 200 at 35 gives 70 pixels,
  // and integer division rounds down.
  bar.setWidth(bar.width() * std::clamp(progress.toInt(), 0, 100) / 100);
  QColor fill = option.palette.color(QPalette::Active, QPalette::Highlight);
  fill.setAlpha(70);  // the text stays readable through it
  painter->fillRect(bar, fill);
}

}  // namespace lumiq
