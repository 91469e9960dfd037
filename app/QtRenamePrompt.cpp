/*
 * Asks for a new file name in a QInputDialog on the window thread and blocks the asking thread
 * until an answer arrives. The shared promise in waiting_, guarded by lock_, identifies the one
 * current question. The show step, the dialog's finished handler and CancelPending each compare it
 * or clear it, so it is fulfilled at most once. From the window thread the call pumps events
 * itself; from another thread it queues the show and blocks on the future.
 */
#include "app/QtRenamePrompt.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include "app/QtText.h"

namespace lumiq {
namespace {

using Answer = std::promise<std::optional<Text>>;

}  // namespace

QtRenamePrompt::QtRenamePrompt(QWidget* dialogParent) : dialogParent_(dialogParent) {}

std::optional<Text> QtRenamePrompt::AskNewFileName() {
  // Held by a shared pointer so each lambda can keep it alive and compare it with waiting_ by
  // identity.
  auto answer = std::make_shared<Answer>();
  std::future<std::optional<Text>> result = answer->get_future();
  {
    std::lock_guard guard(lock_);
    // After Shutdown, every question is answered as cancelled without any dialog.
    if (shutDown_) return std::nullopt;
    waiting_ = answer;
  }
  auto show = [this, answer] {
    {
      std::lock_guard guard(lock_);
      if (waiting_ != answer) return;  // cancelled before it could be shown
    }
    // WA_DeleteOnClose frees the dialog when it closes, and the QPointer open_ then becomes null.
    auto* dialog = new QInputDialog(dialogParent_);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("新文件重名"));
    dialog->setWindowTitle(QStringLiteral("新文件重名"));
    dialog->setLabelText(QStringLiteral("发现重名文件,请输入新文件名称："));
    dialog->setTextValue(QString());
    open_ = dialog;
    connect(dialog, &QDialog::finished, this, [this, dialog, answer](int code) {
      std::optional<Text> name;
      // Only an accepted dialog yields a name, converted by FromQString; any other result code
      // yields no name.
      if (code == QDialog::Accepted) name = FromQString(dialog->textValue());
      std::lock_guard guard(lock_);
      // The promise is set only while it is still the waiting one; once CancelPending has answered
      // it, a second set_value would throw.
      if (waiting_ == answer) {
        waiting_->set_value(name);
        waiting_.reset();
      }
    });
    dialog->open();
  };
  // On the window thread a plain get would stall the very loop that must show the dialog, so
  // events are processed in 10 ms slices until the answer is ready.
  if (QThread::currentThread() == thread()) {
    show();
    while (result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  } else {
    QMetaObject::invokeMethod(this, show, Qt::QueuedConnection);
  }
  return result.get();
}

void QtRenamePrompt::Shutdown() {
  {
    std::lock_guard guard(lock_);
    shutDown_ = true;
  }
  CancelPending();
  if (open_) open_->reject();  // on the window thread now: the queued close may never run
}

void QtRenamePrompt::CancelPending() {
  {
    std::lock_guard guard(lock_);
    // Answering and clearing the promise makes a queued show and a later finished signal both find
    // a different waiting_ and do nothing.
    if (waiting_) {
      waiting_->set_value(std::nullopt);
      waiting_.reset();
    }
  }
  // Close the dialog on the window thread; it may not have been shown yet.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (open_) open_->reject();
      },
      Qt::QueuedConnection);
}

}  // namespace lumiq
