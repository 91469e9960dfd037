#include "download/DownloadTask.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "download/AnswerCheck.h"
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

// The value of a header of the final answer, trimmed; empty when it has none.
std::string FinalHeader(CURL* easy, const char* name) {
  curl_header* header = nullptr;
  if (curl_easy_header(easy, name, 0, CURLH_HEADER, -1, &header) != CURLHE_OK || !header || !header->value)
    return {};
  std::string value = header->value;
  std::size_t begin = value.find_first_not_of(" \t");
  std::size_t end = value.find_last_not_of(" \t\r\n");
  return begin == std::string::npos ? std::string() : value.substr(begin, end - begin + 1);
}

}  // namespace

// The curl side of one run: connections on a multi handle, the range plan and the file.
class DownloadTask::Transfer final {
 public:
  explicit Transfer(DownloadTask& task)
      : task_(task), multi_(curl_multi_init()), ftp_(IsFtp(task.description_.url)) {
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
  // Where the task stands; callbacks move it, the loop acts on it.
  enum class Phase {
    AwaitingFirstAnswer,  // no file yet: the first answer gives the length and the version
    Receiving,
    RestartPending,    // another version was seen: the loop starts the file again from zero
    AwaitingNewTotal,  // after a restart: the next answer gives the length and the version anew
    Failed,
  };

  struct Connection {
    Transfer* transfer = nullptr;
    CurlEasy easy;
    CurlHeaderList headers;
    std::size_t range = 0;
    std::int64_t requestedFrom = 0;
    bool firstData = true;
    bool paused = false;       // held back by the speed limit
    bool rangeFilled = false;  // stopped by us: its range was complete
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
  AnswerFacts FactsOf(Connection& connection, int curlResult) const;
  TaskFacts KnownFacts(const Connection& connection) const;
  // Checks the answer of a connection and carries out the verdict; true when its body is to be written.
  bool OnAnswer(Connection& connection, int curlResult);
  bool AcceptAnswer(Connection& connection, const AnswerFacts& facts);
  void AdoptWholeAnswer(Connection& connection, const AnswerFacts& facts);
  std::int64_t AnnouncedLength(const Connection& connection, const AnswerFacts& facts) const;
  bool ConsumeRetry(std::size_t range);
  void ScheduleRetry(std::size_t range);
  void RestartFromZero();
  void Fail(TaskEnding why);
  void FailLocal() { Fail(TaskEnding::Local); }
  bool PrepareFile(std::int64_t total, bool rangesSupported);
  bool ChooseFinalPath(std::int64_t total, Text& finalPath);
  void OnConnectionDone(CURL* easy, CURLcode code);
  TaskEnding EndingOf(bool complete) const;
  bool Halted() const {
    return phase_ == Phase::Failed || phase_ == Phase::RestartPending || task_.stop_.Cancelled();
  }

  DownloadTask& task_;
  CURLM* multi_;
  const bool ftp_;
  Phase phase_ = Phase::AwaitingFirstAnswer;
  TaskEnding failure_ = TaskEnding::None;  // why the phase became Failed
  RangePlan plan_;
  TaskFile file_;
  std::vector<std::unique_ptr<Connection>> connections_;
  std::vector<Retry> retries_;
  std::vector<int> retriesLeft_;
  int restartsDone_ = 0;
  // The version of the file begun: a later range must be of the same
  // version, or the file starts again from zero.
  FileVersion version_;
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
  if (!multi_) {
    task_.ending_ = TaskEnding::Local;
    return 0;
  }
  retriesLeft_.assign(1, task_.options_.retryCount);
  if (!StartConnection(0)) {
    task_.total_ = -1;
    task_.ending_ = TaskEnding::Local;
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
    if (phase_ == Phase::RestartPending) RestartFromZero();
    if (phase_ == Phase::Failed || (phase_ == Phase::Receiving && plan_.AllComplete())) break;
    auto now = Clock::now();
    for (auto retry = retries_.begin(); retry != retries_.end();) {
      if (retry->at > now) {
        ++retry;
        continue;
      }
      std::size_t range = retry->range;
      retry = retries_.erase(retry);
      if (!StartConnection(range)) FailLocal();
    }
    if (phase_ == Phase::Failed || (connections_.empty() && retries_.empty())) break;
    if (now - lastProgress >= std::chrono::seconds(1)) {
      lastProgress = now;
      task_.Raise(kProgress, task_.done_.load(), 0);
    }
    ResumePausedConnections();
    curl_multi_poll(multi_, nullptr, 0, task_.description_.speedLimit > 0 ? 10 : 50, nullptr);
  }
  // Complete only once the file is on its disk: a late write error of the
  // file system ends the task as failed, never as a truncated "complete" file.
  bool complete =
      phase_ == Phase::Receiving && !task_.stop_.Cancelled() && plan_.AllComplete() && plan_.Total() > 0;
  if (complete && !file_.SyncAndClose()) {
    complete = false;
    FailLocal();
  }
  file_.Close();
  task_.total_ = complete ? plan_.Total() : -1;
  task_.ending_ = EndingOf(complete);
  return plan_.Done();
}

TaskEnding DownloadTask::Transfer::EndingOf(bool complete) const {
  if (task_.stop_.Cancelled()) return TaskEnding::Stopped;
  if (complete) return TaskEnding::Complete;
  if (phase_ == Phase::Failed) return failure_;
  // A clean answer of no bytes is no file, and asking again gives the same.
  if (phase_ == Phase::Receiving && plan_.AllComplete() && plan_.Total() == 0) return TaskEnding::Refused;
  return TaskEnding::Network;
}

void DownloadTask::Transfer::Fail(TaskEnding why) {
  if (phase_ == Phase::Failed) return;  // the first reason stands
  phase_ = Phase::Failed;
  failure_ = why;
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
  if (ftp_) {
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
    if ((connection->requestedFrom > 0 || range > 0) && !version_.IfRange().empty())
      connection->headers.AddLine("If-Range: " + version_.IfRange());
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

std::size_t DownloadTask::Transfer::OnHeader(char*, std::size_t size, std::size_t count, void* user) {
  auto& connection = *static_cast<Connection*>(user);
  connection.lastActivity = Clock::now();  // header bytes keep the no-data timer at bay too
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
  if (transfer.Halted()) return 0;
  if (transfer.OverSpeedLimit()) {
    connection.paused = true;  // curl keeps the data and hands it over again on resume
    return CURL_WRITEFUNC_PAUSE;
  }
  if (connection.firstData) {
    connection.firstData = false;
    if (!transfer.OnAnswer(connection, CURLE_OK)) return 0;
  }
  const RangePlan::Range& range = transfer.plan_.Ranges()[connection.range];
  std::int64_t wanted =
      range.end < 0 ? static_cast<std::int64_t>(bytes)
                    : std::min<std::int64_t>(static_cast<std::int64_t>(bytes), range.end - range.next);
  if (wanted > 0 && !transfer.file_.WriteAt(range.next, data, static_cast<std::size_t>(wanted))) {
    transfer.FailLocal();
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

AnswerFacts DownloadTask::Transfer::FactsOf(Connection& connection, int curlResult) const {
  CURL* easy = connection.easy.Get();
  AnswerFacts facts;
  facts.ftp = ftp_;
  facts.curlResult = curlResult;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &facts.status);
  curl_off_t length = -1;
  curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  facts.contentLength = length;
  if (ftp_) {
    curl_off_t fileTime = -1;
    curl_easy_getinfo(easy, CURLINFO_FILETIME_T, &fileTime);
    facts.ftpFileTime = fileTime;
  } else {
    facts.hasContentRange =
        ParseContentRange(FinalHeader(easy, "Content-Range"), facts.rangeFirst, facts.rangeTotal);
    facts.etag = FinalHeader(easy, "ETag");
    facts.lastModified = FinalHeader(easy, "Last-Modified");
  }
  return facts;
}

TaskFacts DownloadTask::Transfer::KnownFacts(const Connection& connection) const {
  TaskFacts known;
  known.askedFrom = connection.requestedFrom;
  known.versionKept = phase_ == Phase::Receiving;
  known.kept = version_;
  known.knownTotal = plan_.Total();
  known.connections = static_cast<int>(plan_.Ranges().size());
  known.restartsDone = restartsDone_;
  return known;
}

bool DownloadTask::Transfer::OnAnswer(Connection& connection, int curlResult) {
  const AnswerFacts facts = FactsOf(connection, curlResult);
  const AnswerVerdict verdict = CheckAnswer(facts, KnownFacts(connection));
  switch (verdict.decision) {
    case AnswerDecision::Accept:
      return AcceptAnswer(connection, facts);
    case AnswerDecision::AdoptWhole:
      AdoptWholeAnswer(connection, facts);
      return phase_ == Phase::Receiving;
    case AnswerDecision::RestartFromZero:
      phase_ = Phase::RestartPending;  // never finish a file made of two versions
      return false;
    case AnswerDecision::RetryRange:
      return false;  // the connection's end schedules the retry
    case AnswerDecision::Fail:
      Fail(verdict.ending);
      return false;
  }
  return false;
}

bool DownloadTask::Transfer::AcceptAnswer(Connection& connection, const AnswerFacts& facts) {
  if (phase_ == Phase::Receiving) return true;
  const std::int64_t total = AnnouncedLength(connection, facts);
  version_ = VersionOf(facts);
  if (phase_ == Phase::AwaitingFirstAnswer) {
    if (PrepareFile(total, facts.status == 206 || ftp_)) return true;
    return false;
  }
  // The first answer after a restart from zero: it sets the length anew.
  phase_ = Phase::Receiving;
  plan_.Restart(total);
  task_.total_ = total;
  return true;
}

void DownloadTask::Transfer::AdoptWholeAnswer(Connection& connection, const AnswerFacts& facts) {
  if (!file_.Truncate()) return FailLocal();
  std::int64_t total = AnnouncedLength(connection, facts);
  version_ = VersionOf(facts);
  plan_.Restart(total);
  task_.total_ = total;
  connection.requestedFrom = 0;
  task_.done_ = 0;
}

std::int64_t DownloadTask::Transfer::AnnouncedLength(const Connection& connection,
                                                     const AnswerFacts& facts) const {
  if (facts.hasContentRange && facts.status == 206) return facts.rangeTotal;
  if (facts.contentLength < 0) return -1;
  // A resumed FTP transfer announces what remains.
  return ftp_ ? connection.requestedFrom + facts.contentLength : facts.contentLength;
}

bool DownloadTask::Transfer::ConsumeRetry(std::size_t range) {
  // Real progress since the last failure earns every range its retries back,
  // so a long download over a flaky link is not given up on. A restart from
  // zero drops the done length and so never counts as progress.
  const std::int64_t done = plan_.Done();
  if (done >= doneAtLastFailure_ + kProgressForRetries) {
    std::fill(retriesLeft_.begin(), retriesLeft_.end(), task_.options_.retryCount);
  }
  doneAtLastFailure_ = std::max(doneAtLastFailure_, done);
  if (range >= retriesLeft_.size()) return false;
  return retriesLeft_[range]-- > 0;
}

void DownloadTask::Transfer::ScheduleRetry(std::size_t range) {
  retries_.push_back(
      {range, Clock::now() + std::chrono::milliseconds(std::max(0, task_.options_.retryWaitMs))});
}

void DownloadTask::Transfer::RestartFromZero() {
  for (auto& connection : connections_) curl_multi_remove_handle(multi_, connection->easy.Get());
  connections_.clear();
  retries_.clear();
  if (!file_.Truncate()) return FailLocal();
  // Restarts have a bound of their own and leave the ranges' retries as they were.
  ++restartsDone_;
  const int left = retriesLeft_.empty() ? 0 : *std::min_element(retriesLeft_.begin(), retriesLeft_.end());
  retriesLeft_.assign(1, std::max(0, left));
  // One connection from the first byte; its answer gives the new length and version.
  version_ = {};
  plan_.Restart(-1);
  task_.done_ = 0;
  doneAtLastFailure_ = 0;
  phase_ = Phase::AwaitingNewTotal;
  ScheduleRetry(0);
}

bool DownloadTask::Transfer::PrepareFile(std::int64_t total, bool rangesSupported) {
  task_.total_ = total;
  Text finalPath;
  for (int attempt = 0; attempt < kMaxNameTries + 1; ++attempt) {
    if (!ChooseFinalPath(total, finalPath)) return false;
    if (file_.CreateExclusive(finalPath + ";")) break;
    if (!PathExists(finalPath + ";")) {  // not a race with another download: the folder refuses
      FailLocal();
      return false;
    }
  }
  if (!file_.IsOpen()) {
    Fail(TaskEnding::Refused);
    return false;
  }
  task_.SetLocalFilePath(finalPath + ";");
  phase_ = Phase::Receiving;
  const TaskDescription& description = task_.description_;
  if (rangesSupported && total > 0 && description.connections > 1 && !ftp_) {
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

// False (the task failed) when no name is left or the user gave up.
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
    if (answer == kGiveUp) break;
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
    break;
  }
  // Every numbered name taken, or no name given: this file, not the folder, is refused.
  Fail(TaskEnding::Refused);
  return false;
}

void DownloadTask::Transfer::OnConnectionDone(CURL* easy, CURLcode code) {
  auto found = std::find_if(connections_.begin(), connections_.end(),
                            [&](const auto& connection) { return connection->easy.Get() == easy; });
  if (found == connections_.end()) return;
  std::unique_ptr<Connection> connection = std::move(*found);
  connections_.erase(found);
  curl_multi_remove_handle(multi_, easy);
  if (Halted() || connection->rangeFilled) return;

  if (connection->firstData) {
    // An answer without a body (an error page, an empty file) or no answer at all.
    connection->firstData = false;
    if (!OnAnswer(*connection, code) && Halted()) return;
  }
  if (code == CURLE_OK && phase_ == Phase::Receiving) {
    // An answer without a length that ended cleanly: its length is what came.
    if (plan_.Ranges()[connection->range].end < 0) {
      plan_.SetTotal(plan_.Done());
      task_.total_ = plan_.Total();
    }
    if (plan_.Ranges()[connection->range].Complete()) return;
  }
  if (Halted()) return;
  std::size_t range = phase_ == Phase::Receiving ? connection->range : 0;
  if (!ConsumeRetry(range)) return Fail(TaskEnding::Network);
  ScheduleRetry(range);
}

}  // namespace lumiq
