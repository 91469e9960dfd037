/*
 * A black, focusable native child widget that passes playback keys and left double clicks to
 * handlers set by its owner; keys and clicks without a handler go on to QWidget's own handling.
 */
#include "player/PlayerHost.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace lumiq {

PlayerHost::PlayerHost(QWidget* parent) : QWidget(parent) {
  // A native window gives the host its own window id without making its ancestors native.
  setAttribute(Qt::WA_NativeWindow);
  setAttribute(Qt::WA_DontCreateNativeAncestors);
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, Qt::black);
  setPalette(colours);
}

void PlayerHost::mousePressEvent(QMouseEvent* event) {
  // Taking focus on a click lets the keys below reach this widget.
  setFocus(Qt::MouseFocusReason);
  QWidget::mousePressEvent(event);
}

void PlayerHost::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && doubleClickHandler_) {
    doubleClickHandler_();
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}

void PlayerHost::keyPressEvent(QKeyEvent* event) {
  const char* key = nullptr;
  switch (event->key()) {
    case Qt::Key_Space:
      key = "SPACE";
      break;
    case Qt::Key_Left:
      key = "LEFT";
      break;
    case Qt::Key_Right:
      key = "RIGHT";
      break;
    case Qt::Key_Up:
      key = "UP";
      break;
    case Qt::Key_Down:
      key = "DOWN";
      break;
    case Qt::Key_Escape:
      key = "ESC";
      break;
    default:
      break;
  }
  if (key && keyHandler_) {
    keyHandler_(key);
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace lumiq
