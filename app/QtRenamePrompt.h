#pragma once
// The rename prompt shown on the window thread for the engine's thread, which
// waits for the answer. A prompt still open when the task is stopped or the
// program ends is answered as cancelled.
#include <QInputDialog>
#include <QPointer>
#include <atomic>
#include <future>
#include <memory>
#include <mutex>

#include "download/RenamePrompt.h"

namespace lumiq {

class QtRenamePrompt final : public QObject, public RenamePrompt {
  Q_OBJECT

 public:
  // The dialog's parent may be given later, once the window exists.
  explicit QtRenamePrompt(QWidget* dialogParent = nullptr);
  void SetDialogParent(QWidget* dialogParent) { dialogParent_ = dialogParent; }

  std::optional<Text> AskNewFileName() override;
  void CancelPending() override;
  // The exit has begun: an open prompt is cancelled and every later question
  // is answered as cancelled at once, since no event loop will show it.
  void Shutdown();

 private:
  QPointer<QWidget> dialogParent_;
  bool shutDown_ = false;        // under lock_
  QPointer<QInputDialog> open_;  // window thread only
  std::mutex lock_;
  std::shared_ptr<std::promise<std::optional<Text>>> waiting_;
};

}  // namespace lumiq
