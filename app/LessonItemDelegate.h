#pragma once
// How the list's cells are drawn: never with a focus frame around a single
// cell (the list selects whole rows), and in the status column with a bar
// of the download's progress under the text.
#include <QStyledItemDelegate>

#include "app/LessonListModel.h"

namespace lumiq {

class LessonItemDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  // The status cell's percentage is held in this role; no bar without it.
  static constexpr int kProgressRole = LessonListModel::kProgressRole;

  LessonItemDelegate(int statusColumn, QObject* parent);
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  int statusColumn_;
};

}  // namespace lumiq
