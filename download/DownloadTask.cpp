#include "download/DownloadTask.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "download/RangePlan.h"
#include "download/SafeFileName.h"
#include "download/TaskData.h"
#include "download/TaskFile.h"
#include "net/CurlEasy.h"
#include "net/EscapeAddress.h"
#include "text/TextSearch.h"

namespace lumiq {
namespace {

using Clock = std::chrono::steady_clock;

// Ranges smaller than this are not worth a connection of their own.
constexpr std::int64_t kMinimumRange = 256 * 1024;
// curl reads this much at a time at least; a small buffer costs throughput.
constexpr long kMinimumBuffer = 512 * 1024;
constexpr int kMaxNameTries = 99;
// Progress that earns a range its retries back after a failure.
constexpr std::int64_t kProgressForRetries = 64 * 1024;

bool IsFtp(const Text& url) { return ToLowerAscii(url).rfind("ftp://", 0) == 0; }

// "bytes 100-199/1000": the first byte and the total (-1 when "*").
bool ParseContentRange(const std::string& value, std::int64_t& first, std::int64_t& total) {
  long long a = 0, b = 0;
  char tail[32] = {};
  if (std::sscanf(value.c_str(), "bytes %lld-%lld/%31s", &a, &b, tail) != 3) return false;
  first = a;
  total = tail[0] == '*' ? -1 : std::atoll(tail);
  return true;
}

bool IsTransientStatus(long status) { return status == 408 || status == 429 || status >= 500; }

// The value of a header line of that (lower-case) name, trimmed; empty otherwise.
std::string HeaderValueOf(const std::string& line, std::string_view lowerName) {
  if (line.size() <= lowerName.size() || ToLowerAscii(line.substr(0, lowerName.size())) != lowerName)
    return {};
  std::size_t begin = line.find_first_not_of(" \t", lowerName.size());
  if (begin == std::string::npos) return {};
  std::size_t end = line.find_last_not_of(" \t\r\n");
  return end < begin ? std::string() : line.substr(begin, end - begin + 1);
}

}  // namespace

// The curl side of one run: connections on a multi handle, the range plan and the file.
class DownloadTask::Transfer final {
 public:
  explicit Transfer(DownloadTask& task) : task_(task), multi_(curl_multi_init()) {
    if (multi_) task_.stop_.Attach(multi_);
  }
  ~Transfer() {
    task_.stop_.Detach();
    for (auto& connection : connections_) curl_multi_remove_handle(multi_, connection->easy.Get());
    connections_.clear();
    curl_multi_cleanup(multi_);
  }

  std::int64_t Run();

 private:
  struct Connection {
    Transfer* transfer = nullptr;
    CurlEasy easy;
    CurlHeaderList headers;
    std::size_t range = 0;
    std::int64_t requestedFrom = 0;
    bool firstData = true;
    bool paused = false;       // held back by the speed limit
    bool rangeFilled = false;  // stopped by us: its range was complete
    std::string contentRange;
    std::string etag;
    std::string lastModified;
    curl_off_t lastDown = -1;
    Clock::time_point lastActivity = Clock::now();
  };
  struct Retry {
    std::size_t range;
    Clock::time_point at;
  };

  static std::size_t OnData(char* data, std::size_t size, std::size_t count, void* user);
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user);
  static int OnProgress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t);

  bool StartConnection(std::size_t range);
  bool OnFirstData(Connection& connection);
  bool CheckLaterAnswer(Connection& connection, bool ranged, std::int64_t total);
  void AdoptWholeAnswer(Connection& connection);
  void RememberFile(Connection& connection);
  std::int64_t AnnouncedLength(Connection& connection) const;
  bool ConsumeRetry(std::size_t range);
  void RestartFromZero();
  bool PrepareFile(std::int64_t total);
  bool ChooseFinalPath(std::int64_t total, Text& finalPath);
  void OnConnectionDone(CURL* easy, CURLcode code);
  long StatusOf(Connection& connection) const;

  DownloadTask& task_;
  CURLM* multi_;
  RangePlan plan_;
  TaskFile file_;
  std::vector<std::unique_ptr<Connection>> connections_;
  std::vector<Retry> retries_;
  std::vector<int> retriesLeft_;
  bool prepared_ = false;
  bool rangesSupported_ = false;
  bool failed_ = false;
  // What identifies the file's version: a later range must be of the same
  // file, or the file starts again from zero.
  std::string validator_;  // sent as If-Range: a strong ETag, else Last-Modified
  std::int64_t ftpFileTime_ = -1;
  bool restartPending_ = false;  // set in a callback, carried out by the loop
  bool awaitingTotal_ = false;   // after a restart: the next answer gives the length
  std::int64_t doneAtLastFailure_ = 0;
  // The task's speed limit, shared by its connections.
  Clock::time_point limitStart_ = Clock::now();
  std::int64_t limitedBytes_ = 0;

  bool OverSpeedLimit() const;
  void ResumePausedConnections();
};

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

std::int64_t DownloadTask::Transfer::Run() {
  if (!multi_) return 0;
  retriesLeft_.assign(1, task_.options_.retryCount);
  if (!StartConnection(0)) {
    task_.total_ = -1;
    return 0;
  }
  auto lastProgress = Clock::now();
  while (!task_.stop_.Cancelled()) {
    int running = 0;
    curl_multi_perform(multi_, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
      if (message->msg == CURLMSG_DONE) OnConnectionDone(message->easy_handle, message->data.result);
    }
    if (restartPending_ && !failed_) RestartFromZero();
    if (failed_ || (prepared_ && !awaitingTotal_ && plan_.AllComplete())) break;
    auto now = Clock::now();
    for (auto retry = retries_.begin(); retry != retries_.end();) {
      if (retry->at > now) {
        ++retry;
        continue;
      }
      std::size_t range = retry->range;
      retry = retries_.erase(retry);
      if (!StartConnection(range)) failed_ = true;
    }
    if (failed_ || (connections_.empty() && retries_.empty())) break;
    if (now - lastProgress >= std::chrono::seconds(1)) {
      lastProgress = now;
      task_.Raise(kProgress, task_.done_.load(), 0);
    }
    ResumePausedConnections();
    curl_multi_poll(multi_, nullptr, 0, task_.description_.speedLimit > 0 ? 10 : 50, nullptr);
  }
  // Complete only once the file is on its disk: a late write error of the
  // file system ends the task as failed, never as a truncated "complete" file.
  bool complete = prepared_ && !failed_ && !awaitingTotal_ && !task_.stop_.Cancelled() &&
                  plan_.AllComplete() && plan_.Total() > 0;
  if (complete && !file_.SyncAndClose()) complete = false;
  file_.Close();
  task_.total_ = complete ? plan_.Total() : -1;
  return prepared_ ? plan_.Done() : 0;
}

bool DownloadTask::Transfer::StartConnection(std::size_t range) {
  const TaskDescription& description = task_.description_;
  auto connection = std::make_unique<Connection>();
  if (!connection->easy.Valid()) return false;
  connection->transfer = this;
  connection->range = range;
  const RangePlan::Range& planned = plan_.Ranges()[range];
  connection->requestedFrom = planned.next;

  CURL* handle = connection->easy.Get();
  const Text url = EscapeAddress(description.url);
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
  if (task_.share_) curl_easy_setopt(handle, CURLOPT_SHARE, task_.share_);
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  // Media asked for over https never comes from plain http or ftp.
  const bool secure = ToLowerAscii(description.url).rfind("https://", 0) == 0;
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  curl_easy_setopt(handle, CURLOPT_BUFFERSIZE,
                   std::max<long>(kMinimumBuffer, task_.options_.receiveBufferBytes));
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(std::max(1, description.connectTimeoutMs)));
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Transfer::OnData);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, connection.get());
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, connection.get());
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, connection.get());
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  if (IsFtp(description.url)) {
    curl_easy_setopt(handle, CURLOPT_USERNAME, description.ftpUser.c_str());
    curl_easy_setopt(handle, CURLOPT_PASSWORD, description.ftpPassword.c_str());
    bool text = description.ftpTransferType == 2;
    if (description.ftpTransferType == 3) {
      Text lower = ToLowerAscii(description.url);
      long dot = FindLast(lower, ".");
      Text extension = dot > 0 ? lower.substr(static_cast<std::size_t>(dot - 1)) : Text();
      text = extension.empty() ||
             !Contains("|" + ToLowerAscii(description.ftpBinaryTypes) + "|", "|" + extension + "|");
    }
    curl_easy_setopt(handle, CURLOPT_TRANSFERTEXT, text ? 1L : 0L);
    curl_easy_setopt(handle, CURLOPT_FILETIME, 1L);
    if (connection->requestedFrom > 0)
      curl_easy_setopt(handle, CURLOPT_RESUME_FROM_LARGE, connection->requestedFrom);
  } else {
    std::string bytes = "bytes=" + std::to_string(connection->requestedFrom) + "-";
    if (planned.end > 0 && plan_.Ranges().size() > 1) bytes += std::to_string(planned.end - 1);
    connection->headers.AddLine("Range: " + bytes);
    // A resumed or later range only if the file is still the one begun.
    if ((connection->requestedFrom > 0 || range > 0) && !validator_.empty())
      connection->headers.AddLine("If-Range: " + validator_);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, connection->headers.Get());
  }
  if (curl_multi_add_handle(multi_, handle) != CURLM_OK) return false;
  connections_.push_back(std::move(connection));
  return true;
}

bool DownloadTask::Transfer::OverSpeedLimit() const {
  std::int64_t limit = task_.description_.speedLimit;
  if (limit <= 0) return false;
  double seconds = std::chrono::duration<double>(Clock::now() - limitStart_).count();
  // A tenth of a second's worth may run ahead, so the pauses stay short.
  return static_cast<double>(limitedBytes_) > static_cast<double>(limit) * (seconds + 0.1);
}

void DownloadTask::Transfer::ResumePausedConnections() {
  if (OverSpeedLimit()) return;
  for (auto& connection : connections_) {
    if (!connection->paused) continue;
    connection->paused = false;
    connection->lastActivity = Clock::now();
    curl_easy_pause(connection->easy.Get(), CURLPAUSE_CONT);
    if (OverSpeedLimit()) return;
  }
}

long DownloadTask::Transfer::StatusOf(Connection& connection) const {
  long status = 0;
  curl_easy_getinfo(connection.easy.Get(), CURLINFO_RESPONSE_CODE, &status);
  return status;
}

std::size_t DownloadTask::Transfer::OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto& connection = *static_cast<Connection*>(user);
  connection.lastActivity = Clock::now();  // header bytes keep the no-data timer at bay too
  std::string line(data, size * count);
  if (line.rfind("HTTP/", 0) == 0) {
    connection.contentRange.clear();
    connection.etag.clear();
    connection.lastModified.clear();
  }
  if (std::string etag = HeaderValueOf(line, "etag:"); !etag.empty()) connection.etag = etag;
  if (std::string date = HeaderValueOf(line, "last-modified:"); !date.empty()) connection.lastModified = date;
  if (ToLowerAscii(line).rfind("content-range:", 0) == 0) {
    std::size_t value = line.find_first_not_of(' ', 14);
    connection.contentRange = line.substr(value == std::string::npos ? line.size() : value);
    while (!connection.contentRange.empty() &&
           std::isspace(static_cast<unsigned char>(connection.contentRange.back())))
      connection.contentRange.pop_back();
  }
  return size * count;
}

int DownloadTask::Transfer::OnProgress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t) {
  auto& connection = *static_cast<Connection*>(user);
  Transfer& transfer = *connection.transfer;
  auto now = Clock::now();
  if (down != connection.lastDown || connection.paused) {
    connection.lastDown = down;
    connection.lastActivity = now;
    return 0;
  }
  if (transfer.task_.stop_.Cancelled()) return 1;
  auto idle = std::chrono::milliseconds(std::max(1, transfer.task_.description_.receiveTimeoutMs));
  return now - connection.lastActivity > idle ? 1 : 0;
}

std::size_t DownloadTask::Transfer::OnData(char* data, std::size_t size, std::size_t count, void* user) {
  auto& connection = *static_cast<Connection*>(user);
  Transfer& transfer = *connection.transfer;
  std::size_t bytes = size * count;
  if (transfer.task_.stop_.Cancelled() || transfer.failed_ || transfer.restartPending_) return 0;
  if (transfer.OverSpeedLimit()) {
    connection.paused = true;  // curl keeps the data and hands it over again on resume
    return CURL_WRITEFUNC_PAUSE;
  }
  if (connection.firstData) {
    connection.firstData = false;
    if (!transfer.OnFirstData(connection)) return 0;
  }
  const RangePlan::Range& range = transfer.plan_.Ranges()[connection.range];
  std::int64_t wanted =
      range.end < 0 ? static_cast<std::int64_t>(bytes)
                    : std::min<std::int64_t>(static_cast<std::int64_t>(bytes), range.end - range.next);
  if (wanted > 0 && !transfer.file_.WriteAt(range.next, data, static_cast<std::size_t>(wanted))) {
    transfer.failed_ = true;
    return 0;
  }
  transfer.plan_.Advance(connection.range, wanted);
  transfer.task_.done_ = transfer.plan_.Done();
  transfer.limitedBytes_ += wanted;
  if (wanted < static_cast<std::int64_t>(bytes)) {
    connection.rangeFilled = true;  // the rest belongs to another range
    return 0;
  }
  return bytes;
}

bool DownloadTask::Transfer::OnFirstData(Connection& connection) {
  const bool ftp = IsFtp(task_.description_.url);
  const long status = StatusOf(connection);
  std::int64_t first = 0;
  std::int64_t total = -1;
  bool ranged = !ftp && status == 206 && ParseContentRange(connection.contentRange, first, total);
  if (!ftp && status != 200 && !ranged) {
    // An error page is never stored as the file; only a passing fault is retried.
    if (!IsTransientStatus(status)) failed_ = true;
    return false;
  }
  if (ranged && first != connection.requestedFrom) return false;
  if (!ranged) total = AnnouncedLength(connection);

  if (!prepared_) {
    rangesSupported_ = ranged || ftp;
    RememberFile(connection);
    if (!PrepareFile(total)) {
      failed_ = true;
      return false;
    }
    return true;
  }
  if (awaitingTotal_) {
    // The first answer after a restart from zero: it sets the length anew.
    if (connection.requestedFrom != 0) return false;
    awaitingTotal_ = false;
    RememberFile(connection);
    plan_.Restart(total);
    task_.total_ = total;
    return true;
  }
  return CheckLaterAnswer(connection, ranged, total);
}

bool DownloadTask::Transfer::CheckLaterAnswer(Connection& connection, bool ranged, std::int64_t total) {
  const bool partAskedFor = connection.requestedFrom > 0 || connection.range > 0;
  if (IsFtp(task_.description_.url)) {
    curl_off_t fileTime = -1;
    curl_easy_getinfo(connection.easy.Get(), CURLINFO_FILETIME_T, &fileTime);
    if (total == plan_.Total() && static_cast<std::int64_t>(fileTime) == ftpFileTime_) return true;
  } else if (ranged) {
    if (total < 0 || plan_.Total() < 0 || total == plan_.Total()) return true;
  } else if (!partAskedFor) {
    return true;
  } else if (plan_.Ranges().size() == 1) {
    // A whole answer where a part was asked for: the server ignored the range,
    // or the file changed (If-Range). It replaces what was written.
    AdoptWholeAnswer(connection);
    return true;
  }
  // Another version of the file: never finish a file made of two.
  restartPending_ = true;
  return false;
}

void DownloadTask::Transfer::AdoptWholeAnswer(Connection& connection) {
  if (!file_.Truncate()) {
    failed_ = true;
    return;
  }
  std::int64_t total = AnnouncedLength(connection);
  RememberFile(connection);
  plan_.Restart(total);
  task_.total_ = total;
  connection.requestedFrom = 0;
  task_.done_ = 0;
}

void DownloadTask::Transfer::RememberFile(Connection& connection) {
  // A weak ETag never matches an If-Range: the date is the better validator then.
  bool strong = !connection.etag.empty() && connection.etag.rfind("W/", 0) != 0;
  validator_ = strong ? connection.etag : connection.lastModified;
  curl_off_t fileTime = -1;
  if (IsFtp(task_.description_.url)) curl_easy_getinfo(connection.easy.Get(), CURLINFO_FILETIME_T, &fileTime);
  ftpFileTime_ = fileTime;
}

std::int64_t DownloadTask::Transfer::AnnouncedLength(Connection& connection) const {
  curl_off_t length = -1;
  curl_easy_getinfo(connection.easy.Get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (length < 0) return -1;
  // A resumed FTP transfer announces what remains.
  return IsFtp(task_.description_.url) ? connection.requestedFrom + length : length;
}

bool DownloadTask::Transfer::ConsumeRetry(std::size_t range) {
  // Real progress since the last failure earns every range its retries back,
  // so a long download over a flaky link is not given up on. A restart from
  // zero drops the done length and so never counts as progress.
  const std::int64_t done = prepared_ ? plan_.Done() : 0;
  if (done >= doneAtLastFailure_ + kProgressForRetries) {
    std::fill(retriesLeft_.begin(), retriesLeft_.end(), task_.options_.retryCount);
  }
  doneAtLastFailure_ = std::max(doneAtLastFailure_, done);
  if (range >= retriesLeft_.size()) return false;
  return retriesLeft_[range]-- > 0;
}

void DownloadTask::Transfer::RestartFromZero() {
  restartPending_ = false;
  for (auto& connection : connections_) curl_multi_remove_handle(multi_, connection->easy.Get());
  connections_.clear();
  retries_.clear();
  const int left = retriesLeft_.empty() ? 0 : *std::min_element(retriesLeft_.begin(), retriesLeft_.end());
  if (left <= 0 || !file_.Truncate()) {
    failed_ = true;
    return;
  }
  // One connection from the first byte; its answer gives the new length.
  retriesLeft_.assign(1, left - 1);
  validator_.clear();
  plan_.Restart(-1);
  task_.done_ = 0;
  awaitingTotal_ = true;
  retries_.push_back({0, Clock::now() + std::chrono::milliseconds(std::max(0, task_.options_.retryWaitMs))});
}

bool DownloadTask::Transfer::PrepareFile(std::int64_t total) {
  task_.total_ = total;
  Text finalPath;
  for (int attempt = 0; attempt < kMaxNameTries + 1; ++attempt) {
    if (!ChooseFinalPath(total, finalPath)) return false;
    if (file_.CreateExclusive(finalPath + ";")) break;
    if (!PathExists(finalPath + ";")) return false;  // not a race with another download: the folder refuses
  }
  if (!file_.IsOpen()) return false;
  task_.SetLocalFilePath(finalPath + ";");
  prepared_ = true;
  const TaskDescription& description = task_.description_;
  if (rangesSupported_ && total > 0 && description.connections > 1 && !IsFtp(description.url)) {
    plan_.Split(total, description.connections, kMinimumRange);
  } else {
    plan_.SetTotal(total);
  }
  retriesLeft_.assign(plan_.Ranges().size(), task_.options_.retryCount);
  task_.Raise(kReceivingStarted, 0, 0);
  // curl takes no new handle from inside a callback: the loop starts them.
  for (std::size_t range = 1; range < plan_.Ranges().size(); ++range)
    retries_.push_back({range, Clock::now()});
  return true;
}

bool DownloadTask::Transfer::ChooseFinalPath(std::int64_t total, Text& finalPath) {
  Text target = task_.description_.localFilePath;
  if (target.empty() || target.back() == '/') target += FileNameFromAddress(task_.description_.url);
  for (int asked = 0; asked <= kMaxNameTries; ++asked) {
    if (!PathExists(target) && !PathExists(target + ";")) {
      finalPath = target;
      return true;
    }
    task_.SetLocalFilePath(target);
    std::int64_t existing = std::max(FileSize(target), FileSize(target + ";"));
    int answer = task_.Raise(kFileExists, existing, total);
    if (answer == kGiveUp) return false;
    if (answer == kUseNewFileName) {
      target = task_.LocalFilePath();
      continue;
    }
    for (int n = 1; n <= kMaxNameTries; ++n) {
      Text candidate = NumberedName(target, n);
      if (!PathExists(candidate) && !PathExists(candidate + ";")) {
        finalPath = candidate;
        return true;
      }
    }
    return false;
  }
  return false;
}

void DownloadTask::Transfer::OnConnectionDone(CURL* easy, CURLcode code) {
  auto found = std::find_if(connections_.begin(), connections_.end(),
                            [&](const auto& connection) { return connection->easy.Get() == easy; });
  if (found == connections_.end()) return;
  std::unique_ptr<Connection> connection = std::move(*found);
  connections_.erase(found);
  curl_multi_remove_handle(multi_, easy);
  if (failed_ || restartPending_ || task_.stop_.Cancelled()) return;

  bool ok = connection->rangeFilled;
  if (!ok && code == CURLE_OK) {
    if (connection->firstData && !OnFirstData(*connection)) {
      ok = false;  // an empty answer that is no file (or an empty error page)
    } else if (prepared_ && !awaitingTotal_) {
      // An answer without a length that ended cleanly: its length is what came.
      if (plan_.Ranges()[connection->range].end < 0) {
        plan_.SetTotal(plan_.Done());
        task_.total_ = plan_.Total();
      }
      ok = plan_.Ranges()[connection->range].Complete();
    }
  }
  if (ok || failed_ || restartPending_) return;
  std::size_t range = prepared_ ? connection->range : 0;
  if (!ConsumeRetry(range)) {
    failed_ = true;
    return;
  }
  retries_.push_back(
      {range, Clock::now() + std::chrono::milliseconds(std::max(0, task_.options_.retryWaitMs))});
}

}  // namespace lumiq
