// The check of one server answer against what the task holds, row by row:
// which answers are written, which replace the file, which start it again,
// which are asked again and which end the task, and why.
#include <gtest/gtest.h>

#include "download/AnswerCheck.h"

namespace lumiq {
namespace {

using D = AnswerDecision;
using E = TaskEnding;

// Checks CheckAnswer, VersionOf and ParseContentRange, the pure functions that judge one server
// answer, name the version to keep and read a Content-Range header. The helpers build AnswerFacts
// for a 206, a plain status, a transfer error or an FTP answer, and TaskFacts for a first answer
// or a later one with a kept version. Each test is a table: one row per case, checked in a loop
// under SCOPED_TRACE so a failure names its row. kTotal is the whole file length every later task
// already knows, so a total that differs from it means another file.
constexpr std::int64_t kTotal = 1000;
const char* const kEtag = "\"v1\"";
const char* const kDate = "Mon, 01 Dec 2025 10:00:00 GMT";

// A 206 whose Content-Range starts at `first` and reports `total`.
AnswerFacts Partial(std::int64_t first, std::int64_t total, std::string etag = "", std::string date = "") {
  AnswerFacts facts;
  facts.status = 206;
  facts.hasContentRange = true;
  facts.rangeFirst = first;
  facts.rangeTotal = total;
  // Content-Length is the rest of the file: Partial(400, 1000) gives 600. A total of -1 stands for
  // "*" and gives an unknown length of -1.
  facts.contentLength = total < 0 ? -1 : total - first;
  facts.etag = std::move(etag);
  facts.lastModified = std::move(date);
  return facts;
}

// A bare status with no Content-Range or validators. The length defaults to the whole file.
AnswerFacts Status(long status, std::int64_t length = kTotal) {
  AnswerFacts facts;
  facts.status = status;
  facts.contentLength = length;
  return facts;
}

// A transfer ended with a libcurl result code. For FTP, `status` carries the last server reply,
// such as 550 or 530.
AnswerFacts CurlError(int result, bool ftp = false, long reply = 0) {
  AnswerFacts facts;
  facts.ftp = ftp;
  facts.curlResult = result;
  facts.status = reply;
  return facts;
}

// An FTP answer: status 150 opens the transfer, and the length is what remains from the resume
// point, e.g. Ftp(600, 77) after 400 bytes.
AnswerFacts Ftp(std::int64_t remaining, std::int64_t fileTime) {
  AnswerFacts facts;
  facts.ftp = true;
  facts.status = 150;
  facts.contentLength = remaining;
  facts.ftpFileTime = fileTime;
  return facts;
}

// A default TaskFacts: nothing asked for yet and no version kept.
TaskFacts First() { return {}; }

// A later answer: the version kept, asked from `from`.
TaskFacts Later(std::int64_t from, FileVersion kept, int connections = 1, int restarts = 0) {
  // knownTotal is always kTotal, so only the answer's total can differ from what the task expects.
  TaskFacts task;
  task.askedFrom = from;
  task.versionKept = true;
  task.kept = std::move(kept);
  task.knownTotal = kTotal;
  task.connections = connections;
  task.restartsDone = restarts;
  return task;
}

// The fields are in order: ETag, Last-Modified, FTP file time, with -1 where no file time is kept.
FileVersion ByEtag() { return {kEtag, "", -1}; }
FileVersion ByDate() { return {"", kDate, -1}; }
FileVersion ByNothing() { return {}; }
FileVersion ByFtpTime(std::int64_t time) { return {"", "", time}; }

// The rows show the rules. A later 206 is accepted only if the kept validator matches and the
// total stays kTotal. Any other validator or total restarts from zero. An answer starting at the
// wrong byte is asked again. A 200 on a resume is taken as the whole file with one connection but
// restarts with several. A 416 on a resume restarts, and after three restarts a changing file
// fails. FTP compares the remaining size and the file time. Certificate, address and protocol
// errors fail as Refused, while network drops retry.
TEST(DownloadAnswerCheck, EveryAnswerGetsItsDecision) {
  struct Row {
    const char* name;
    AnswerFacts answer;
    TaskFacts task;
    D decision;
    E ending;  // checked for Fail and RetryRange
  } rows[] = {
      // The first answer sets the length and the version.
      {"first 200", Status(200), First(), D::Accept, E::None},
      {"first 206 from byte 0", Partial(0, kTotal, kEtag), First(), D::Accept, E::None},
      {"first 206 from another byte", Partial(5, kTotal), First(), D::RetryRange, E::Network},
      {"first 416 (an empty file)", Status(416, 0), First(), D::Fail, E::Refused},
      // Later ranges of the same version.
      {"206 same ETag", Partial(400, kTotal, kEtag, "other date"), Later(400, ByEtag()), D::Accept, E::None},
      {"206 same date", Partial(400, kTotal, "", kDate), Later(400, ByDate()), D::Accept, E::None},
      {"206 same date, another weak ETag", Partial(400, kTotal, "W/\"x\"", kDate), Later(400, ByDate()),
       D::Accept, E::None},
      {"206 nothing kept, same total", Partial(400, kTotal), Later(400, ByNothing()), D::Accept, E::None},
      // Another version behind a 206 (a server that ignores If-Range).
      {"206 new ETag, same length", Partial(400, kTotal, "\"v2\""), Later(400, ByEtag()), D::RestartFromZero,
       E::Network},
      {"206 new date, no ETag", Partial(400, kTotal, "", "Tue, 02 Dec 2025 10:00:00 GMT"),
       Later(400, ByDate()), D::RestartFromZero, E::Network},
      {"206 without ETag where one was kept", Partial(400, kTotal), Later(400, ByEtag()), D::RestartFromZero,
       E::Network},
      {"206 without date where one was kept", Partial(400, kTotal), Later(400, ByDate()), D::RestartFromZero,
       E::Network},
      {"206 weak ETag where a strong one was kept", Partial(400, kTotal, "W/\"v1\""), Later(400, ByEtag()),
       D::RestartFromZero, E::Network},
      {"206 total *", Partial(400, -1, kEtag), Later(400, ByEtag()), D::RestartFromZero, E::Network},
      {"206 another total", Partial(400, kTotal + 1, kEtag), Later(400, ByEtag()), D::RestartFromZero,
       E::Network},
      {"206 another total, nothing kept", Partial(400, kTotal - 1), Later(400, ByNothing()),
       D::RestartFromZero, E::Network},
      {"206 from another byte", Partial(300, kTotal, kEtag), Later(400, ByEtag()), D::RetryRange, E::Network},
      {"206 without a Content-Range", Status(206), Later(400, ByEtag()), D::Fail, E::Refused},
      // A whole answer where a part was asked for.
      {"200 on a resume, one connection", Status(200), Later(400, ByEtag()), D::AdoptWhole, E::None},
      {"200 on a later range, several connections", Status(200), Later(400, ByEtag(), 4), D::RestartFromZero,
       E::Network},
      // The file got shorter.
      {"416 on a resume", Status(416, 0), Later(400, ByEtag()), D::RestartFromZero, E::Network},
      // The bound of restarts: a file that keeps changing is given up on.
      {"new ETag after 3 restarts", Partial(400, kTotal, "\"v5\""), Later(400, ByEtag(), 1, 3), D::Fail,
       E::Network},
      {"new ETag after 2 restarts", Partial(400, kTotal, "\"v4\""), Later(400, ByEtag(), 1, 2),
       D::RestartFromZero, E::Network},
      // Statuses that are no file.
      {"404", Status(404), First(), D::Fail, E::Refused},
      {"403 on a resume", Status(403), Later(400, ByEtag()), D::Fail, E::Refused},
      {"503", Status(503), First(), D::RetryRange, E::Network},
      {"500 on a resume", Status(500), Later(400, ByEtag()), D::RetryRange, E::Network},
      {"429", Status(429), First(), D::RetryRange, E::Network},
      {"408", Status(408), First(), D::RetryRange, E::Network},
      {"204", Status(204, 0), First(), D::Fail, E::Refused},
      // FTP: the size and the file time are the version.
      {"ftp first", Ftp(kTotal, 77), First(), D::Accept, E::None},
      {"ftp resume, same file", Ftp(kTotal - 400, 77), Later(400, ByFtpTime(77)), D::Accept, E::None},
      {"ftp resume, another size", Ftp(kTotal - 300, 77), Later(400, ByFtpTime(77)), D::RestartFromZero,
       E::Network},
      {"ftp resume, another file time", Ftp(kTotal - 400, 78), Later(400, ByFtpTime(77)), D::RestartFromZero,
       E::Network},
      {"ftp offset beyond the new size", CurlError(36, true, 0), Later(400, ByFtpTime(77)),
       D::RestartFromZero, E::Network},
      {"ftp no such file", CurlError(78, true, 550), First(), D::Fail, E::Refused},
      {"ftp login denied", CurlError(67, true, 530), First(), D::Fail, E::Refused},
      {"ftp access denied", CurlError(9, true, 530), First(), D::Fail, E::Refused},
      {"ftp permanent reply to RETR", CurlError(19, true, 550), First(), D::Fail, E::Refused},
      {"ftp passing reply to RETR", CurlError(19, true, 450), First(), D::RetryRange, E::Network},
      // Transfers that ended without an answer to judge.
      {"connection refused", CurlError(7), First(), D::RetryRange, E::Network},
      {"host not found", CurlError(6), First(), D::RetryRange, E::Network},
      {"connect time-out", CurlError(28), First(), D::RetryRange, E::Network},
      {"reset in the TLS handshake", CurlError(35), First(), D::RetryRange, E::Network},
      {"empty reply", CurlError(52), First(), D::RetryRange, E::Network},
      {"no-data timer", CurlError(42), Later(400, ByEtag()), D::RetryRange, E::Network},
      {"a body refused by the task itself", CurlError(23), Later(400, ByEtag()), D::RetryRange, E::Network},
      {"certificate does not verify", CurlError(60), First(), D::Fail, E::Refused},
      {"bad client certificate", CurlError(58), First(), D::Fail, E::Refused},
      {"CA file unreadable", CurlError(77), First(), D::Fail, E::Refused},
      {"pinned key differs", CurlError(90), First(), D::Fail, E::Refused},
      {"unsupported protocol", CurlError(1), First(), D::Fail, E::Refused},
      {"malformed address", CurlError(3), First(), D::Fail, E::Refused},
      {"too many redirects", CurlError(47), First(), D::Fail, E::Refused},
  };
  // Each row is judged on its own: CheckAnswer keeps no state between calls.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const AnswerVerdict verdict = CheckAnswer(row.answer, row.task);
    EXPECT_EQ(verdict.decision, row.decision);
    // The ending is compared for every decision other than Accept and AdoptWhole, RestartFromZero
    // included.
    if (row.decision != D::Accept && row.decision != D::AdoptWhole) {
      EXPECT_EQ(verdict.ending, row.ending);
    }
  }
}

// VersionOf keeps a strong ETag alone and drops a weak one, falling back to the date. IfRange
// gives the ETag if kept, else the date, else nothing.
TEST(DownloadAnswerCheck, TheFirstAnswerNamesTheVersionKept) {
  struct Row {
    const char* name;
    AnswerFacts answer;
    std::string etag;
    std::string lastModified;
    std::string ifRange;
  } rows[] = {
      {"strong ETag and date", Partial(0, kTotal, kEtag, kDate), kEtag, "", kEtag},
      {"weak ETag and date", Partial(0, kTotal, "W/\"v1\"", kDate), "", kDate, kDate},
      {"weak ETag only", Partial(0, kTotal, "W/\"v1\""), "", "", ""},
      {"date only", Partial(0, kTotal, "", kDate), "", kDate, kDate},
      {"neither", Status(200), "", "", ""},
      // A validator goes into a header line: one holding a control byte is none.
      {"ETag with CR LF, clean date", Partial(0, kTotal, "\"v1\"\r\nX-Injected: 1", kDate), "", kDate, kDate},
      {"ETag with DEL, no date",
       Partial(0, kTotal,
               "\"v\x7f"
               "1\""),
       "", "", ""},
      {"ETag with a tab, no date", Partial(0, kTotal, "\"v\t1\""), "", "", ""},
      {"ETag with NUL, no date", Partial(0, kTotal, std::string("\"v\0\"", 4)), "", "", ""},
      {"date with LF", Partial(0, kTotal, "", std::string(kDate) + "\nX: 1"), "", "", ""},
      {"weak ETag, date with ESC", Partial(0, kTotal, "W/\"v1\"", "\x1b" + std::string(kDate)), "", "", ""},
      {"clean ETag, date with CR", Partial(0, kTotal, kEtag, std::string(kDate) + "\r"), kEtag, "", kEtag},
  };
  // A validator holding any control byte (CR, LF, tab, DEL, NUL, ESC) is dropped on its own. The
  // other one may still serve, as in the rows with a clean date.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const FileVersion version = VersionOf(row.answer);
    EXPECT_EQ(version.etag, row.etag);
    EXPECT_EQ(version.lastModified, row.lastModified);
    EXPECT_EQ(version.IfRange(), row.ifRange);
  }
  // For FTP the file time from the answer becomes the version.
  EXPECT_EQ(VersionOf(Ftp(kTotal, 1234)).ftpFileTime, 1234);
}

// ParseContentRange accepts only "bytes first-last/total" with first ≤ last. "*" as the total
// reads as -1, and values past 32 bits are kept whole.
TEST(DownloadAnswerCheck, ContentRangesAreReadOrRefused) {
  struct Row {
    const char* value;
    bool readable;
    std::int64_t first;
    std::int64_t total;
  } rows[] = {
      {"bytes 100-199/1000", true, 100, 1000},
      {"bytes 0-0/*", true, 0, -1},
      {"bytes 5000000000-5000000009/6000000000", true, 5000000000, 6000000000},
      {"bytes */1000", false, 0, 0},
      {"bytes 200-100/1000", false, 0, 0},
      {"items 0-9/10", false, 0, 0},
      {"", false, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    std::int64_t first = 0, total = 0;
    // ASSERT stops at the first wrong verdict, so the values of a misread row are never compared.
    ASSERT_EQ(ParseContentRange(row.value, first, total), row.readable);
    // When the header is refused, the values left in first and total are not checked.
    if (!row.readable) continue;
    EXPECT_EQ(first, row.first);
    EXPECT_EQ(total, row.total);
  }
}

}  // namespace
}  // namespace lumiq
