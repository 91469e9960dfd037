#pragma once
// The host window: a native child widget whose window id the player draws
// into. Keys reach it through Qt (the player's own window takes none, or it
// would swallow every key while the pointer is over the video); it hands
// the ones the player answers to on.
#include <QWidget>
#include <functional>

namespace lumiq {

class PlayerHost final : public QWidget {
  Q_OBJECT

 public:
  explicit PlayerHost(QWidget* parent);
  // Called with mpv's name of a key the player handles (SPACE, LEFT, ...).
  void SetKeyHandler(std::function<void(const char* key)> handler) { keyHandler_ = std::move(handler); }
  // A double click that reaches the host itself (where the player's window
  // does not take the mouse) switches full screen as one on the video does.
  void SetDoubleClickHandler(std::function<void()> handler) { doubleClickHandler_ = std::move(handler); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  std::function<void(const char* key)> keyHandler_;
  std::function<void()> doubleClickHandler_;
};

}  // namespace lumiq
