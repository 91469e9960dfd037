/*
 * Turns SIGTERM and SIGINT into a call on the window thread through a self-pipe.
 */
#include "app/ExitSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace lumiq {
namespace {

// The write end of the pipe, for the handler: the one place it can reach.
std::atomic<int> signalPipe{-1};

constexpr int kExitSignals[] = {SIGTERM, SIGINT};

void OnExitSignal(int) {
  int saved = errno;
  // The descriptor is loaded once: after the destructor stores -1, the handler writes nowhere.
  if (int fd = signalPipe.load(); fd >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t written = write(fd, &byte, 1);
  }
  // errno is restored so that the interrupted code never sees the write's error.
  errno = saved;
}

void SetAction(void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signal : kExitSignals) sigaction(signal, &action, nullptr);
}

}  // namespace

ExitSignals::ExitSignals(std::function<void()> onSignal) : onSignal_(std::move(onSignal)) {
  // If the pipe cannot be made, no handler is installed and both signals keep their earlier
  // action.
  if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &ExitSignals::OnReadable);
  // The write end is published before the handler is installed, so a signal always finds a pipe.
  signalPipe = pipe_[1];
  SetAction(&OnExitSignal);
}

ExitSignals::~ExitSignals() {
  // Handlers go first and the pipe is unpublished before its ends close, so a late signal never
  // writes to a closed descriptor.
  RestoreDefaults();
  signalPipe = -1;
  notifier_.reset();
  for (int fd : pipe_) {
    if (fd >= 0) close(fd);
  }
}

void ExitSignals::RestoreDefaults() { SetAction(SIG_DFL); }

void ExitSignals::OnReadable() {
  char bytes[16];
  // The read end is non-blocking, so this drains every pending byte and several signals give one
  // call.
  while (read(pipe_[0], bytes, sizeof bytes) > 0) {
  }
  RestoreDefaults();
  if (onSignal_) onSignal_();
}

}  // namespace lumiq
