#pragma once
// What a task does with one server answer: the check of its status, its
// range and its file version against what the task already holds, kept apart
// from any socket so that every rule is a row of a table.
#include <cstdint>
#include <string>

#include "download/TaskEnding.h"

namespace lumiq {

// What identifies the version of a file. The first answer's is kept and every
// later answer is held against it: a strong ETag, else Last-Modified (a weak
// ETag never identifies bytes), else, over FTP, the size and the file time.
struct FileVersion {
  std::string etag;          // strong only
  std::string lastModified;  // only when there is no strong ETag
  std::int64_t ftpFileTime = -1;

  // Sent as If-Range; empty when the answer gave nothing to send.
  const std::string& IfRange() const { return etag.empty() ? lastModified : etag; }
};

// What one answer says. Over FTP, `status` is the server's last reply code,
// never an HTTP status.
struct AnswerFacts {
  bool ftp = false;
  long status = 0;
  int curlResult = 0;               // the transfer's result; 0 while its body flows
  bool hasContentRange = false;     // a Content-Range that could be read
  std::int64_t rangeFirst = -1;     // its first byte
  std::int64_t rangeTotal = -1;     // its total; -1 for "*"
  std::int64_t contentLength = -1;  // FTP: what remains from the offset asked
  std::string etag;
  std::string lastModified;
  std::int64_t ftpFileTime = -1;
};

// What the task knows when the answer comes.
struct TaskFacts {
  std::int64_t askedFrom = 0;  // the first byte this connection asked for
  bool versionKept = false;    // false for the first answer, and for the first after a restart
  FileVersion kept;
  std::int64_t knownTotal = -1;
  int connections = 1;  // ranges the file is fetched in
  int restartsDone = 0;
};

enum class AnswerDecision {
  Accept,           // write its body where it was asked for
  AdoptWhole,       // a whole file that replaces what was written, on this connection
  RestartFromZero,  // another version: the file starts again with one connection
  RetryRange,       // a passing fault: this range is asked again after a wait
  Fail,             // the task ends
};

struct AnswerVerdict {
  AnswerDecision decision = AnswerDecision::Accept;
  TaskEnding ending = TaskEnding::None;  // why, for Fail and for a retry that runs out
};

// Restarts from zero a task makes before it gives up on a file that keeps changing.
inline constexpr int kMaxRestarts = 3;

AnswerVerdict CheckAnswer(const AnswerFacts& answer, const TaskFacts& task);

// The version an answer names, to be kept when it is the first.
FileVersion VersionOf(const AnswerFacts& answer);

// Why a transfer that ended with a curl error and no usable answer failed:
// Refused for what waiting will not change, Network otherwise. A stop and our
// own refusal of a body are decided by the task, not here.
TaskEnding EndingOfCurlResult(int curlResult, bool ftp, long status);

// Why an HTTP status ended a task: Network for 5xx, 408, 429; Refused otherwise.
TaskEnding EndingOfHttpStatus(long status);

// Why a failed create or write of the task's file (by its errno) ended a task:
// Local for the machine's faults that end every lesson alike (full, over
// quota, read-only, no permission, gone, too large, failing), Refused for
// the file's own trouble (a name too long, a link loop, too many open files…).
TaskEnding EndingOfFileError(int error);

// "bytes 100-199/1000": the first byte and the total (-1 for "*"); false when unreadable.
bool ParseContentRange(const std::string& value, std::int64_t& first, std::int64_t& total);

}  // namespace lumiq
