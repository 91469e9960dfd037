#pragma once
// Exchanges the window starts off its own thread: each job runs on a thread
// of its own with a cancellation of its own, and its result comes back to the
// window thread. Cancelling ends every running exchange at once and joins
// the threads; a cancelled job's result is never delivered.
#include <pthread.h>

#include <QObject>
#include <functional>
#include <list>
#include <memory>
#include <thread>

#include "net/Cancellation.h"

namespace lumiq {

class BackgroundJobs final : public QObject {
  Q_OBJECT

 public:
  explicit BackgroundJobs(QObject* parent = nullptr) : QObject(parent) {}
  ~BackgroundJobs() override { CancelAll(); }

  // `work` runs on a thread named `threadName`; `done` gets its result on this object's thread.
  template <typename Result>
  void Run(const char* threadName, std::function<Result(Cancellation*)> work,
           std::function<void(Result)> done) {
    auto job = jobs_.emplace(jobs_.end());
    job->cancel = std::make_shared<Cancellation>();
    job->thread = std::thread([this, job, threadName, cancel = job->cancel, work = std::move(work),
                               done = std::move(done)]() mutable {
      pthread_setname_np(pthread_self(), threadName);
      Result result = work(cancel.get());
      if (cancel->Cancelled()) return;
      QMetaObject::invokeMethod(
          this,
          [this, job, cancel, done = std::move(done), result = std::move(result)]() mutable {
            if (cancel->Cancelled()) return;
            Finish(job);
            done(std::move(result));
          },
          Qt::QueuedConnection);
    });
  }

  bool Empty() const { return jobs_.empty(); }
  void CancelAll();

 private:
  struct Job {
    std::shared_ptr<Cancellation> cancel;
    std::thread thread;
  };
  void Finish(std::list<Job>::iterator job);

  std::list<Job> jobs_;
};

}  // namespace lumiq
