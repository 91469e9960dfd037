#pragma once
// The window's controls as the form lays them out: names, kinds, client
// positions and sizes, initial texts and states.
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <array>

#include "app/LessonTable.h"

namespace lumiq {

struct MainWindowForm {
  QWidget* client = nullptr;
  QLineEdit* addressBox = nullptr;           // 编辑框1
  QPushButton* fetchButton = nullptr;        // 按钮1
  QPushButton* exportButton = nullptr;       // 按钮2
  QPushButton* downloadAllButton = nullptr;  // 按钮3
  QRadioButton* audioRadio = nullptr;        // 单选框1
  QRadioButton* standardRadio = nullptr;     // 单选框2
  QRadioButton* highRadio = nullptr;         // 单选框3
  QButtonGroup* qualityGroup = nullptr;
  LessonTable* lessonList = nullptr;  // 超级列表框1
  QLabel* pictureBox = nullptr;       // 图片框1
  QLabel* playerCaption = nullptr;    // 标签1
  QStatusBar* statusBar = nullptr;    // 状态条1
  std::array<QLabel*, 4> statusParts{};
  QMenu* downloadMenu = nullptr;  // 下载菜单
  QAction* downloadSelectedAction = nullptr;
  QAction* deleteSelectedAction = nullptr;
  QAction* deleteAllAction = nullptr;
  QAction* downloadFailedAction = nullptr;
};

// Client area of the window: what the 1039 × 533 outer size leaves inside the frame.
constexpr int kClientWidth = 1033;
constexpr int kClientHeight = 505;

// Builds every control inside `window`; `exampleAddress` goes into the address box.
MainWindowForm BuildMainWindowForm(QWidget* window, const QString& exampleAddress);

}  // namespace lumiq
