#include "app/BackgroundJobs.h"

namespace lumiq {

void BackgroundJobs::CancelAll() {
  for (Job& job : jobs_) job.cancel->Cancel();
  for (Job& job : jobs_) {
    if (job.thread.joinable()) job.thread.join();
  }
  jobs_.clear();
}

void BackgroundJobs::Finish(std::list<Job>::iterator job) {
  if (job->thread.joinable()) job->thread.join();  // it has posted its result: it is ending
  jobs_.erase(job);
}

}  // namespace lumiq
