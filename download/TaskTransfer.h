#pragma once
// The curl side of one run of a download task: its connections on a multi
// handle, the range plan, the file, and the decisions on each answer. Only
// DownloadTask uses it.
#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <vector>

#include "download/AnswerCheck.h"
#include "download/DownloadTask.h"
#include "download/RangePlan.h"
#include "download/RetryBudget.h"
#include "download/SpeedLimit.h"
#include "download/TaskFile.h"
#include "net/CurlEasy.h"
#include "net/IdleTracker.h"

namespace lumiq {

class DownloadTask::Transfer final {
 public:
  explicit Transfer(DownloadTask& task);
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // The multi loop: runs the task to its end; the length it reached.
  std::int64_t Run();

 private:
  using Clock = std::chrono::steady_clock;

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
    bool paused = false;                             // held back by the speed limit
    bool rangeFilled = false;                        // stopped by us: its range was complete
    IdleTracker idle{std::chrono::milliseconds(1)};  // the no-data timer
  };

  static std::size_t OnData(char* data, std::size_t size, std::size_t count, void* user);
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user);
  static int OnProgress(void* user, curl_off_t, curl_off_t down, curl_off_t, curl_off_t);

  bool StartConnection(std::size_t range);
  void OnConnectionDone(CURL* easy, CURLcode code);
  void ResumePausedConnections();

  // Checks the answer of a connection and carries out the verdict; true when its body is to be written.
  bool OnAnswer(Connection& connection, int curlResult);
  TaskFacts KnownFacts(const Connection& connection) const;
  bool AcceptAnswer(Connection& connection, const AnswerFacts& facts);
  void AdoptWholeAnswer(Connection& connection, const AnswerFacts& facts);
  std::int64_t AnnouncedLength(const Connection& connection, const AnswerFacts& facts) const;

  void ScheduleRetry(std::size_t range);
  void RestartFromZero();
  void Fail(TaskEnding why);
  void FailLocal() { Fail(TaskEnding::Local); }
  // Fails by the errno of the task file's last failed call.
  void FailOnFile() { Fail(EndingOfFileError(file_.LastError())); }
  TaskEnding EndingOf(bool complete) const;
  bool Halted() const {
    return phase_ == Phase::Failed || phase_ == Phase::RestartPending || task_.stop_.Cancelled();
  }

  // Claims the file's name and plans its ranges; false when the task failed.
  bool PrepareFile(std::int64_t total, bool rangesSupported);

  DownloadTask& task_;
  CURLM* multi_;
  const bool ftp_;
  Phase phase_ = Phase::AwaitingFirstAnswer;
  TaskEnding failure_ = TaskEnding::None;  // why the phase became Failed
  RangePlan plan_;
  TaskFile file_;
  std::vector<std::unique_ptr<Connection>> connections_;
  RetryQueue retries_;
  RetryBudget budget_;
  // The version of the file begun: a later range must be of the same
  // version, or the file starts again from zero.
  FileVersion version_;
  SpeedLimit speedLimit_;  // shared by the task's connections
};

}  // namespace lumiq
