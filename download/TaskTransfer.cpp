/*
 * Runs one pass of a download task on a curl multi handle. curl calls OnData, OnHeader and
 * OnProgress for each connection, and these only write the file, advance the range plan and set
 * phase_. The loop in Run then acts on phase_, starts due retries, reports progress, resumes
 * paused connections and waits on sockets. The first answer, through OnAnswer and PrepareFile,
 * claims the file and splits the plan. Later answers are checked against the kept version, and a
 * different version sends the file back to zero. RetryBudget bounds the retries, and Run sets the
 * task's total and ending when it stops.
 */
#include "download/TaskTransfer.h"

#include <algorithm>

#include "download/ConnectionSetup.h"
#include "download/PartialFile.h"
#include "download/SafeFileName.h"
#include "net/UrlParts.h"

namespace lumiq {
namespace {

// Ranges smaller than this are not worth a connection of their own.
constexpr std::int64_t kMinimumRange = 256 * 1024;
// How long the loop waits for sockets; shorter under a speed limit, whose pauses are short.
constexpr int kPollMs = 50;
constexpr int kLimitedPollMs = 10;

}  // namespace

// multi_ is null when curl_multi_init fails; Run then ends the task as Local before using it.
DownloadTask::Transfer::Transfer(DownloadTask& task)
    : task_(task),
      multi_(curl_multi_init()),
      ftp_(ParseUrl(task.description_.url).IsFtp()),
      budget_(task.options_.retryCount),
      speedLimit_(task.description_.speedLimit) {
  if (multi_) task_.stop_.Attach(multi_);
}

// The stop is detached first. Each easy handle is removed before the connections owning them are
// freed, and the multi handle is cleaned up last.
DownloadTask::Transfer::~Transfer() {
  task_.stop_.Detach();
  for (auto& connection : connections_) curl_multi_remove_handle(multi_, connection->easy.Get());
  connections_.clear();
  curl_multi_cleanup(multi_);
}

std::int64_t DownloadTask::Transfer::Run() {
  if (!multi_) {
    task_.ending_ = TaskEnding::Local;
    return 0;
  }
  // The first connection asks for range 0 from the plan's next byte; its answer sets the file, the
  // length and the plan. A failure to start it is local, since no request went out.
  if (!StartConnection(0)) {
    task_.total_ = -1;
    task_.ending_ = TaskEnding::Local;
    return 0;
  }
  auto lastProgress = Clock::now();
  while (!task_.stop_.Cancelled()) {
    int running = 0;
    // The callbacks run inside curl_multi_perform; finished transfers are read off afterwards, one
    // message at a time.
    curl_multi_perform(multi_, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
      if (message->msg == CURLMSG_DONE) OnConnectionDone(message->easy_handle, message->data.result);
    }
    // A restart requested from a callback is carried out here, outside curl's callbacks, where
    // handles may be removed.
    if (phase_ == Phase::RestartPending) RestartFromZero();
    if (phase_ == Phase::Failed || (phase_ == Phase::Receiving && plan_.AllComplete())) break;
    for (std::size_t range : retries_.TakeDue())
      if (!StartConnection(range)) FailLocal();
    // With no connection left and no retry waiting, nothing more can arrive, so the loop ends and
    // EndingOf decides.
    if (phase_ == Phase::Failed || (connections_.empty() && retries_.Empty())) break;
    auto now = Clock::now();
    // Progress events are raised at most once a second.
    if (now - lastProgress >= std::chrono::seconds(1)) {
      lastProgress = now;
      task_.Raise(kProgress, task_.done_.load(), 0);
    }
    ResumePausedConnections();
    // Under a speed limit the wait is short, so paused connections resume soon after the limit
    // allows.
    curl_multi_poll(multi_, nullptr, 0, speedLimit_.Active() ? kLimitedPollMs : kPollMs, nullptr);
  }
  // Complete only once the file is on its disk: a late write error of the
  // file system ends the task as failed, never as a truncated "complete" file.
  bool complete =
      phase_ == Phase::Receiving && !task_.stop_.Cancelled() && plan_.AllComplete() && plan_.Total() > 0;
  // Only a complete file is synced; Close below ignores close errors of an incomplete one.
  if (complete && !file_.SyncAndClose()) {
    complete = false;
    FailOnFile();
  }
  file_.Close();
  // The total is reported only for a complete file; otherwise it is -1.
  task_.total_ = complete ? plan_.Total() : -1;
  task_.ending_ = EndingOf(complete);
  return plan_.Done();
}

// The checks run in order: a stop wins, then completion, then the first failure reason. Any other
// end, such as a loop that ran out of connections with ranges still open, counts as Network.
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

// Each connection is held on the heap, so the pointer handed to curl stays valid while
// connections_ grows. It asks from its range's next byte, with an open end (-1) when the plan has
// one range. The kept version's If-Range value goes with every request except one from byte 0 of
// range 0.
bool DownloadTask::Transfer::StartConnection(std::size_t range) {
  auto connection = std::make_unique<Connection>();
  if (!connection->easy.Valid()) return false;
  connection->transfer = this;
  connection->range = range;
  const RangePlan::Range& planned = plan_.Ranges()[range];
  connection->requestedFrom = planned.next;
  // The no-data timer is at least 1 ms, even for a zero or negative receiveTimeoutMs.
  connection->idle = IdleTracker(std::chrono::milliseconds(std::max(1, task_.description_.receiveTimeoutMs)));

  RangeRequest request{planned.next, plan_.Ranges().size() > 1 ? planned.end : -1, {}};
  if (planned.next > 0 || range > 0) request.ifRange = version_.IfRange();
  CURL* handle = connection->easy.Get();
  SetUpConnection(handle, connection->headers, task_.description_, task_.options_, task_.share_, request);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &Transfer::OnData);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, connection.get());
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, connection.get());
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, connection.get());
  // When the handle cannot be added, the connection is freed here and the caller fails the task.
  if (curl_multi_add_handle(multi_, handle) != CURLM_OK) return false;
  connections_.push_back(std::move(connection));
  return true;
}

// Connections are resumed one at a time, with the limit checked after each. A resumed connection
// can receive its held data at once and put the task over again; the rest then stay paused.
void DownloadTask::Transfer::ResumePausedConnections() {
  if (speedLimit_.Over()) return;
  for (auto& connection : connections_) {
    if (!connection->paused) continue;
    connection->paused = false;
    connection->idle.Touch();
    curl_easy_pause(connection->easy.Get(), CURLPAUSE_CONT);
    if (speedLimit_.Over()) return;
  }
}

// Returning the full size tells curl that every header byte was taken.
std::size_t DownloadTask::Transfer::OnHeader(char*, std::size_t size, std::size_t count, void* user) {
  auto& connection = *static_cast<Connection*>(user);
  connection.idle.Touch();  // header bytes keep the no-data timer at bay too
  return size * count;
}

// A nonzero return makes curl abort the transfer, which then ends in OnConnectionDone. This
// happens on a stop or when the no-data timer has run out for the bytes received so far.
int DownloadTask::Transfer::OnProgress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t) {
  auto& connection = *static_cast<Connection*>(user);
  if (connection.paused) {
    connection.idle.Touch();  // held back by our speed limit: no silence of the server
    return 0;
  }
  if (connection.transfer->task_.stop_.Cancelled()) return 1;
  return connection.idle.Expired(down, 0) ? 1 : 0;
}

// Returning any count but bytes, here 0, makes curl end the transfer with a write error. That is
// how a halted task, a rejected answer, a file error or a filled range stops a connection.
std::size_t DownloadTask::Transfer::OnData(char* data, std::size_t size, std::size_t count, void* user) {
  auto& connection = *static_cast<Connection*>(user);
  Transfer& transfer = *connection.transfer;
  std::size_t bytes = size * count;
  if (transfer.Halted()) return 0;
  if (transfer.speedLimit_.Over()) {
    connection.paused = true;  // curl keeps the data and hands it over again on resume
    return CURL_WRITEFUNC_PAUSE;
  }
  // An answer is checked once, on its first body bytes, when its status and headers are known.
  if (connection.firstData) {
    connection.firstData = false;
    if (!transfer.OnAnswer(connection, CURLE_OK)) return 0;
  }
  const RangePlan::Range& range = transfer.plan_.Ranges()[connection.range];
  // If next is 1000, end is 1200 and 500 bytes arrive, only 200 are written and the connection
  // stops: the rest is another range's. Without an end, every byte is taken.
  std::int64_t wanted =
      range.end < 0 ? static_cast<std::int64_t>(bytes)
                    : std::min<std::int64_t>(static_cast<std::int64_t>(bytes), range.end - range.next);
  if (wanted > 0 && !transfer.file_.WriteAt(range.next, data, static_cast<std::size_t>(wanted))) {
    transfer.FailOnFile();
    return 0;
  }
  transfer.plan_.Advance(connection.range, wanted);
  // done_ and the speed limit count only the bytes written to the file.
  transfer.task_.done_ = transfer.plan_.Done();
  transfer.speedLimit_.Count(wanted);
  if (wanted < static_cast<std::int64_t>(bytes)) {
    connection.rangeFilled = true;  // the rest belongs to another range
    return 0;
  }
  return bytes;
}

TaskFacts DownloadTask::Transfer::KnownFacts(const Connection& connection) const {
  TaskFacts known;
  known.askedFrom = connection.requestedFrom;
  // The version counts as kept only once the file is being received.
  known.versionKept = phase_ == Phase::Receiving;
  known.kept = version_;
  known.knownTotal = plan_.Total();
  known.connections = static_cast<int>(plan_.Ranges().size());
  known.restartsDone = budget_.RestartsDone();
  return known;
}

bool DownloadTask::Transfer::OnAnswer(Connection& connection, int curlResult) {
  const AnswerFacts facts = ReadAnswerFacts(connection.easy.Get(), ftp_, curlResult);
  const AnswerVerdict verdict = CheckAnswer(facts, KnownFacts(connection));
  switch (verdict.decision) {
    case AnswerDecision::Accept:
      return AcceptAnswer(connection, facts);
    // The whole file came instead of the range asked for. Its body is written only if the file was
    // emptied and receiving goes on.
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
  // While receiving, later accepted answers change nothing; only a first answer, or the first
  // after a restart, sets the length and version.
  if (phase_ == Phase::Receiving) return true;
  const std::int64_t total = AnnouncedLength(connection, facts);
  version_ = VersionOf(facts);
  if (phase_ == Phase::AwaitingFirstAnswer) {
    // A 206, or any FTP answer, shows that ranges can be asked for. When PrepareFile returns
    // false, it has already failed the task.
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
  // The file is emptied and the plan restarted at the new total, so the body is written from byte
  // 0. A failed truncate fails the task, and OnAnswer then returns false.
  if (!file_.Truncate()) return FailOnFile();
  std::int64_t total = AnnouncedLength(connection, facts);
  version_ = VersionOf(facts);
  plan_.Restart(total);
  task_.total_ = total;
  connection.requestedFrom = 0;
  task_.done_ = 0;
}

std::int64_t DownloadTask::Transfer::AnnouncedLength(const Connection& connection,
                                                     const AnswerFacts& facts) const {
  // For FTP, a transfer resumed at 1000 that announces 4000 bytes gives a total of 5000; an HTTP
  // 200 announces the whole length.
  if (facts.hasContentRange && facts.status == 206) return facts.rangeTotal;
  if (facts.contentLength < 0) return -1;
  // A resumed FTP transfer announces what remains.
  return ftp_ ? connection.requestedFrom + facts.contentLength : facts.contentLength;
}

void DownloadTask::Transfer::ScheduleRetry(std::size_t range) {
  // A negative retryWaitMs counts as 0.
  retries_.Schedule(range, std::chrono::milliseconds(std::max(0, task_.options_.retryWaitMs)));
}

void DownloadTask::Transfer::RestartFromZero() {
  // Everything in flight belongs to the old version, so all connections and waiting retries go. A
  // failed truncate fails the task, and the loop stops on it.
  for (auto& connection : connections_) curl_multi_remove_handle(multi_, connection->easy.Get());
  connections_.clear();
  retries_.Clear();
  if (!file_.Truncate()) return FailOnFile();
  budget_.Restart();
  // One connection from the first byte; its answer gives the new length and version.
  version_ = {};
  plan_.Restart(-1);
  task_.done_ = 0;
  // In AwaitingNewTotal, the next accepted answer takes AcceptAnswer's restart branch and sets the
  // length anew; range 0 is asked again after the usual retry wait.
  phase_ = Phase::AwaitingNewTotal;
  ScheduleRetry(0);
}

bool DownloadTask::Transfer::PrepareFile(std::int64_t total, bool rangesSupported) {
  const TaskDescription& description = task_.description_;
  task_.total_ = total;
  Text target = description.localFilePath;
  // An empty path or a folder gets its file name from the address.
  if (target.empty() || target.back() == '/') target += FileNameFromAddress(description.url);
  // Called when the name is taken: the handler sees the taken path and answers. kGiveUp gives
  // nullopt, kUseNewFileName the path the handler set, and any other answer an empty Text.
  auto askAboutTaken = [&](const Text& taken, std::int64_t existing) -> std::optional<Text> {
    task_.SetLocalFilePath(taken);
    int answer = task_.Raise(kFileExists, existing, total);
    if (answer == kGiveUp) return std::nullopt;
    return answer == kUseNewFileName ? task_.LocalFilePath() : Text();
  };
  Text finalPath;
  switch (ClaimPartialFile(file_, target, askAboutTaken, finalPath)) {
    case ClaimResult::FolderRefuses:
      FailOnFile();
      return false;
    case ClaimResult::NoName:  // every numbered name taken, or none given: this file, not the folder
      Fail(TaskEnding::Refused);
      return false;
    case ClaimResult::Claimed:
      break;
  }
  // The task reports the claimed path with ";" appended.
  task_.SetLocalFilePath(finalPath + ";");
  phase_ = Phase::Receiving;
  // The plan is split only for a non-FTP answer with a known length, ranges accepted and more than
  // one connection asked for; otherwise one range covers the file.
  if (rangesSupported && total > 0 && description.connections > 1 && !ftp_) {
    plan_.Split(total, description.connections, kMinimumRange);
  } else {
    plan_.SetTotal(total);
  }
  // Each planned range starts with its full retries.
  budget_.Reset(plan_.Ranges().size());
  task_.Raise(kReceivingStarted, 0, 0);
  // curl takes no new handle from inside a callback: the loop starts them.
  for (std::size_t range = 1; range < plan_.Ranges().size(); ++range) retries_.Schedule(range, {});
  return true;
}

void DownloadTask::Transfer::OnConnectionDone(CURL* easy, CURLcode code) {
  auto found = std::find_if(connections_.begin(), connections_.end(),
                            [&](const auto& connection) { return connection->easy.Get() == easy; });
  if (found == connections_.end()) return;
  // The connection leaves the list before its handle is removed, and is freed when this function
  // returns, after curl has let go of the handle.
  std::unique_ptr<Connection> connection = std::move(*found);
  connections_.erase(found);
  curl_multi_remove_handle(multi_, easy);
  // A halted task needs no retry, and a range filled by our own 0 return is no failure.
  if (Halted() || connection->rangeFilled) return;

  if (connection->firstData) {
    // An answer without a body (an error page, an empty file) or no answer at all.
    connection->firstData = false;
    // A connection that ended before any body still has its answer checked, so an error status or
    // an empty file gets a verdict. If that verdict halts the task, nothing more is done.
    if (!OnAnswer(*connection, code) && Halted()) return;
  }
  if (code == CURLE_OK && phase_ == Phase::Receiving) {
    // An answer without a length that ended cleanly: its length is what came.
    if (plan_.Ranges()[connection->range].end < 0) {
      // An answer without a length that ends cleanly after 7000 bytes gives a total of 7000.
      plan_.SetTotal(plan_.Done());
      task_.total_ = plan_.Total();
    }
    if (plan_.Ranges()[connection->range].Complete()) return;
  }
  if (Halted()) return;
  // Outside Receiving, the request to repeat is the one for range 0.
  std::size_t range = phase_ == Phase::Receiving ? connection->range : 0;
  // Progress since the last failure earns the retries back; once they are spent, the task fails as
  // Network.
  if (!budget_.ConsumeRetry(range, plan_.Done())) return Fail(TaskEnding::Network);
  ScheduleRetry(range);
}

}  // namespace lumiq
