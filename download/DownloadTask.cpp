#include "download/DownloadTask.h"

#include <algorithm>

#include "download/TaskTransfer.h"
#include "text/TextSearch.h"

namespace lumiq {

DownloadTask::DownloadTask(TaskDescription description, NetworkOptions options, int id, CURLSH* share)
    : description_(std::move(description)), options_(options), id_(id), share_(share) {}

DownloadTask::~DownloadTask() = default;

void DownloadTask::RequestStop() { stop_.Cancel(); }

std::int64_t DownloadTask::TakeSpeed() {
  std::lock_guard guard(lock_);
  auto now = std::chrono::steady_clock::now();
  double seconds = std::chrono::duration<double>(now - speedSince_).count();
  std::int64_t done = done_.load();
  std::int64_t speed =
      seconds > 0 ? static_cast<std::int64_t>(static_cast<double>(done - speedMark_) / seconds) : 0;
  speedMark_ = done;
  speedSince_ = now;
  return std::max<std::int64_t>(speed, 0);
}

Text DownloadTask::LocalFilePath() const {
  std::lock_guard guard(lock_);
  return localFilePath_;
}

void DownloadTask::SetLocalFilePath(Text path) {
  std::lock_guard guard(lock_);
  localFilePath_ = std::move(path);
}

void DownloadTask::SetNewFileName(const Text& name) {
  std::lock_guard guard(lock_);
  long slash = FindLast(localFilePath_, "/");
  std::size_t keep = slash < 0 ? 0 : static_cast<std::size_t>(slash);
  localFilePath_ = localFilePath_.substr(0, keep) + name;
}

int DownloadTask::Raise(int code, std::int64_t value, std::int64_t value2) {
  if (!description_.eventHandler) return 0;
  return description_.eventHandler(code, 0, value, value2, id_);
}

std::int64_t DownloadTask::Run() {
  Transfer transfer(*this);
  return transfer.Run();
}

}  // namespace lumiq
