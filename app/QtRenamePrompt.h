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
  explicit QtRenamePrompt(QWidget* window);

  std::optional<Text> AskNewFileName() override;
  void CancelPending() override;

 private:
  QWidget* window_;
  QPointer<QInputDialog> open_;  // window thread only
  std::mutex lock_;
  std::shared_ptr<std::promise<std::optional<Text>>> waiting_;
};

}  // namespace lumiq
