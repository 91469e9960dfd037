#include "download/AnswerCheck.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace lumiq {
namespace {

constexpr long kPartialContent = 206;
constexpr long kWholeContent = 200;
constexpr long kRangeNotSatisfiable = 416;

AnswerVerdict Restart(const TaskFacts& task) {
  // A file that keeps changing is given up on, as a passing state of the server.
  if (task.restartsDone >= kMaxRestarts) return {AnswerDecision::Fail, TaskEnding::Network};
  return {AnswerDecision::RestartFromZero, TaskEnding::Network};
}

bool SameVersion(const FileVersion& kept, const AnswerFacts& answer) {
  if (!kept.etag.empty()) return answer.etag == kept.etag;
  if (!kept.lastModified.empty()) return answer.lastModified == kept.lastModified;
  return true;  // nothing to compare: the start byte and the total are all there is
}

AnswerVerdict FromEnding(TaskEnding ending) {
  return {ending == TaskEnding::Refused ? AnswerDecision::Fail : AnswerDecision::RetryRange, ending};
}

AnswerVerdict CheckFtp(const AnswerFacts& answer, const TaskFacts& task) {
  if (!task.versionKept) return {};
  // A resumed FTP transfer announces what remains from the offset.
  const std::int64_t size = answer.contentLength < 0 ? -1 : task.askedFrom + answer.contentLength;
  if (size != task.knownTotal || answer.ftpFileTime != task.kept.ftpFileTime) return Restart(task);
  return {};
}

// No byte below 0x20 nor 0x7F.
bool FitsHeaderLine(const std::string& value) {
  return std::none_of(value.begin(), value.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

}  // namespace

AnswerVerdict CheckAnswer(const AnswerFacts& answer, const TaskFacts& task) {
  if (answer.curlResult != CURLE_OK) {
    // An offset beyond the size of the file now on the server: it got shorter.
    if (answer.ftp && answer.curlResult == CURLE_BAD_DOWNLOAD_RESUME && task.versionKept)
      return Restart(task);
    return FromEnding(EndingOfCurlResult(answer.curlResult, answer.ftp, answer.status));
  }
  if (answer.ftp) return CheckFtp(answer, task);

  if (answer.status == kRangeNotSatisfiable && task.askedFrom > 0 && task.versionKept) return Restart(task);
  if (answer.status != kWholeContent && answer.status != kPartialContent)
    return FromEnding(EndingOfHttpStatus(answer.status));

  if (answer.status == kPartialContent) {
    if (!answer.hasContentRange) return {AnswerDecision::Fail, TaskEnding::Refused};
    if (answer.rangeFirst != task.askedFrom) return {AnswerDecision::RetryRange, TaskEnding::Network};
    if (!task.versionKept) return {};
    if (answer.rangeTotal < 0 || (task.knownTotal >= 0 && answer.rangeTotal != task.knownTotal))
      return Restart(task);
    if (!SameVersion(task.kept, answer)) return Restart(task);
    return {};
  }
  // A whole file where a part was asked for: the server ignored the range, or
  // the file changed (If-Range). One connection takes it whole; ranges of
  // several connections cannot be mixed with it.
  if (!task.versionKept) return {};
  if (task.connections > 1) return Restart(task);
  return {AnswerDecision::AdoptWhole, TaskEnding::None};
}

FileVersion VersionOf(const AnswerFacts& answer) {
  FileVersion version;
  // The validator is sent back as an If-Range line: one holding a control
  // byte is taken as none, rather than trusting curl to cut the line.
  const bool strong = !answer.etag.empty() && answer.etag.rfind("W/", 0) != 0 && FitsHeaderLine(answer.etag);
  if (strong)
    version.etag = answer.etag;
  else if (FitsHeaderLine(answer.lastModified))
    version.lastModified = answer.lastModified;
  version.ftpFileTime = answer.ftpFileTime;
  return version;
}

TaskEnding EndingOfCurlResult(int curlResult, bool ftp, long status) {
  switch (curlResult) {
    case CURLE_OK:
      return TaskEnding::None;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_LOGIN_DENIED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
      return TaskEnding::Refused;
    default:
      break;
  }
  // An FTP reply of the 5yz kind is permanent (550: no such file); 4yz passes.
  if (ftp && status >= 500 && status < 600) return TaskEnding::Refused;
  return TaskEnding::Network;
}

TaskEnding EndingOfHttpStatus(long status) {
  if (status == 408 || status == 429 || status >= 500) return TaskEnding::Network;
  return TaskEnding::Refused;
}

TaskEnding EndingOfFileError(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EROFS:
    case EACCES:
    case ENOENT:
    case EFBIG:
    case EIO:
      return TaskEnding::Local;
    default:
      return TaskEnding::Refused;
  }
}

bool ParseContentRange(const std::string& value, std::int64_t& first, std::int64_t& total) {
  long long a = 0, b = 0;
  char tail[32] = {};
  if (std::sscanf(value.c_str(), "bytes %lld-%lld/%31s", &a, &b, tail) != 3 || a < 0 || b < a) return false;
  first = a;
  total = tail[0] == '*' ? -1 : std::atoll(tail);
  return true;
}

}  // namespace lumiq
