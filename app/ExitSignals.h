#pragma once
// SIGTERM and SIGINT end the program through its exit routine, as closing the
// window does. The handler only writes a byte to a pipe; a socket notifier
// reads it on the window thread and runs the given step there.
#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace lumiq {

class ExitSignals final : public QObject {
  Q_OBJECT

 public:
  // One instance at a time: a signal handler has nowhere else to write.
  explicit ExitSignals(std::function<void()> onSignal);
  ~ExitSignals() override;
  ExitSignals(const ExitSignals&) = delete;
  ExitSignals& operator=(const ExitSignals&) = delete;

  // Once the exit has begun, a second signal ends the process at once.
  static void RestoreDefaults();

 private:
  void OnReadable();

  std::function<void()> onSignal_;
  int pipe_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace lumiq
