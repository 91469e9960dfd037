// The engine against servers whose file changes, whose answers have no
// length, whose link breaks again and again, or who redirect where they must
// not: what ends on disk, and which total the end event carries.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "download/DownloadManager.h"
#include "tests/download/EngineHarness.h"
#include "tests/download/WaitForEnd.h"
#include "tests/net/HttpTestEnvironment.h"
#include "tests/support/FileServer.h"
#include "tests/support/RawHttpServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/TlsTestServer.h"

namespace lumiq {
namespace {

using test::EngineHarness;
using test::FileServer;
using test::FileServerOptions;
using test::LaterVersion;
using test::Misbehaviour;

// A file that changed between two ranges is never finished as a mix of both.
TEST(DownloadVersions, AChangedFileStartsAgainAndEndsAsOneVersion) {
  const std::string v1 = test::PatternContent(300000);
  std::string sameLength = v1;
  for (std::size_t i = 0; i < sameLength.size(); i += 1000) sameLength[i] ^= 0x5A;
  const std::string longer = test::PatternContent(360000).substr(1000);
  struct Case {
    const char* name;
    FileServerOptions options;
    LaterVersion later;
  } cases[] = {
      // If-Range with the strong ETag: the server answers the new version whole.
      {"same length, new ETag",
       {true, Misbehaviour::ResetAfter, 100000, 1, 0, 0, "\"v1\""},
       {1, sameLength, "\"v2\""}},
      // No validator at all: the resumed 206 names another total.
      {"206 with another total", {true, Misbehaviour::ResetAfter, 100000, 1}, {1, longer, ""}},
      // The range ignored, and the whole answer is longer than the first one.
      {"200 with another length", {false, Misbehaviour::ResetAfter, 100000, 1}, {1, longer, ""}},
      // The date is the validator when the ETag is weak.
      {"weak ETag, new date",
       {true, Misbehaviour::ResetAfter, 100000, 1, 0, 0, "W/\"v1\"", "Mon, 01 Dec 2025 10:00:00 GMT"},
       {1, sameLength, "W/\"v2\"", "Tue, 02 Dec 2025 10:00:00 GMT"}},
      // A server that ignores If-Range answers the resume with a range of the
      // new version: same length, only the validator tells.
      {"If-Range ignored, same length, new ETag",
       {true, Misbehaviour::ResetAfter, 100000, 1, 0, 0, "\"v1\"", "", true},
       {1, sameLength, "\"v2\""}},
      {"If-Range ignored, same length, new date, no ETag",
       {true, Misbehaviour::ResetAfter, 100000, 1, 0, 0, "", "Mon, 01 Dec 2025 10:00:00 GMT", true},
       {1, sameLength, "", "Tue, 02 Dec 2025 10:00:00 GMT"}},
      {"If-Range ignored, same length, weak ETags, new date",
       {true, Misbehaviour::ResetAfter, 100000, 1, 0, 0, "W/\"v1\"", "Mon, 01 Dec 2025 10:00:00 GMT", true},
       {1, sameLength, "W/\"v2\"", "Tue, 02 Dec 2025 10:00:00 GMT"}},
      {"If-Range ignored, same length, the validator gone",
       {true, Misbehaviour::ResetAfter, 100000, 1, 0, 0, "\"v1\"", "", true},
       {1, sameLength, ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileServer server(v1, c.options);
    server.SetLaterVersion(c.later);
    test::TempDir folder;
    EngineHarness harness;
    ASSERT_TRUE(harness.engine.AddTask(harness.Describe(server.Url(), folder / "v.mp4")));
    const std::int64_t reached = harness.WaitForEnd();
    EXPECT_EQ(reached, static_cast<std::int64_t>(c.later.content.size()));
    EXPECT_EQ(harness.total, reached);
    EXPECT_TRUE(test::ReadWholeFile(folder / "v.mp4;") == c.later.content);
  }
}

TEST(DownloadVersions, ResumesSendTheStrongValidatorOnly) {
  const std::string content = test::PatternContent(200000);
  struct Case {
    const char* name;
    std::string etag;
    std::string date;
    std::string ifRange;
  } cases[] = {
      {"strong ETag", "\"abc\"", "Mon, 01 Dec 2025 10:00:00 GMT", "\"abc\""},
      {"weak ETag", "W/\"abc\"", "Mon, 01 Dec 2025 10:00:00 GMT", "Mon, 01 Dec 2025 10:00:00 GMT"},
      {"none", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileServer server(content, {true, Misbehaviour::ShortBody, 70000, 1, 0, 0, c.etag, c.date});
    test::TempDir folder;
    EngineHarness harness;
    ASSERT_TRUE(harness.engine.AddTask(harness.Describe(server.Url(), folder / "r.mp3")));
    EXPECT_EQ(harness.WaitForEnd(), 200000);
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Header("If-Range"), "");
    EXPECT_EQ(requests[1].Header("If-Range"), c.ifRange);
  }
}

// Several connections: a changed file stops them all and starts again with
// one, whether the server answers the later ranges whole (If-Range) or, as
// some caches do, with ranges of the new version of the same length.
TEST(DownloadVersions, AChangeSeenByOneOfSeveralConnectionsRestartsWithOne) {
  const std::string v1 = test::PatternContent(4 << 20);
  std::string sameLength = v1;
  for (std::size_t i = 0; i < sameLength.size(); i += 4096) sameLength[i] ^= 0x33;
  const std::string longer = test::PatternContent((4 << 20) + 5000).substr(5000);
  const std::string date1 = "Mon, 01 Dec 2025 10:00:00 GMT";
  const std::string date2 = "Tue, 02 Dec 2025 10:00:00 GMT";
  struct Case {
    const char* name;
    FileServerOptions options;
    LaterVersion later;  // from the third request: the first two ranges see the old file
  } cases[] = {
      {"another length, If-Range kept",
       {true, Misbehaviour::None, 0, 0, 0, 0, "\"one\""},
       {2, longer, "\"two\""}},
      {"same length, new ETag, If-Range ignored",
       {true, Misbehaviour::None, 0, 0, 0, 0, "\"one\"", "", true},
       {2, sameLength, "\"two\""}},
      {"same length, new date, If-Range ignored",
       {true, Misbehaviour::None, 0, 0, 0, 0, "", date1, true},
       {2, sameLength, "", date2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileServer server(v1, c.options);
    server.SetLaterVersion(c.later);
    test::TempDir folder;
    EngineHarness harness;
    TaskDescription description = harness.Describe(server.Url(), folder / "m.mp4");
    description.connections = 4;
    ASSERT_TRUE(harness.engine.AddTask(description));
    EXPECT_EQ(harness.WaitForEnd(), static_cast<std::int64_t>(c.later.content.size()));
    EXPECT_EQ(harness.total, static_cast<std::int64_t>(c.later.content.size()));
    EXPECT_TRUE(test::ReadWholeFile(folder / "m.mp4;") == c.later.content);
  }
}

// A file that changes on every request, behind a server that ignores
// If-Range: each resume meets a new version and starts the file again, until
// the restarts run out. Nothing is left, never a mix of versions.
TEST(DownloadVersions, AFileThatKeepsChangingEndsWithNothing) {
  constexpr std::size_t kSize = 200000;
  std::atomic<int> version{0};
  test::RawHttpServer server([&](const test::RecordedRequest& request, test::RawConnection& connection) {
    const int v = ++version;
    std::string content = test::PatternContent(kSize);
    for (std::size_t i = 0; i < kSize; i += 100) content[i] = static_cast<char>(v);
    const std::string etag = "ETag: \"v" + std::to_string(v) + "\"";
    std::size_t first = 0;
    const std::string range = request.Header("Range");
    if (range.rfind("bytes=", 0) == 0) first = std::stoul(range.substr(6));
    if (first == 0) {
      // The whole file, broken after its first part.
      connection.Write("HTTP/1.1 200 OK\r\nAccept-Ranges: bytes\r\n" + etag + "\r\nContent-Length: " +
                       std::to_string(kSize) + "\r\n\r\n" + content.substr(0, 50000));
      connection.Close();
      return;
    }
    connection.Write(test::HttpResponse(206, content.substr(first),
                                        {etag, "Content-Range: bytes " + std::to_string(first) + "-" +
                                                   std::to_string(kSize - 1) + "/" + std::to_string(kSize)}));
  });
  test::TempDir folder;
  DownloadEngine engine;
  DownloadManager manager(engine, folder.Path(), nullptr, {1000, 10, 10});
  ASSERT_TRUE(manager.AddDownload(server.Url("/k.mp4"), folder / "k.mp4"));
  const DownloadProgress progress = test::WaitForEnd(manager);
  EXPECT_EQ(progress.state, DownloadState::Failed);
  EXPECT_EQ(progress.ending, TaskEnding::Network);
  EXPECT_TRUE(folder.Names().empty());
  // The first version and three restarts, each a whole answer and a resume.
  EXPECT_EQ(version.load(), 8);
}

// A server that ignores ranges and breaks every answer: each retry starts from
// zero, which is no progress, so the retries run out: the first request and two retries.
TEST(DownloadVersions, WholeAnswersBrokenEveryTimeEndFailed) {
  FileServer server(test::PatternContent(300000), {false, Misbehaviour::ResetAfter, 100000});
  test::TempDir folder;
  EngineHarness harness;
  ASSERT_TRUE(harness.engine.AddTask(harness.Describe(server.Url(), folder / "c.mp4")));
  EXPECT_LT(harness.WaitForEnd(), 300000);
  EXPECT_EQ(harness.total, -1);
  EXPECT_EQ(server.Requests().size(), 3u);
}

// Answers without a length are whole when they end cleanly.
TEST(DownloadLengths, AnswersWithoutALengthEndComplete) {
  const std::string content = test::PatternContent(123457);
  for (Misbehaviour kind : {Misbehaviour::Chunked, Misbehaviour::CloseDelimited}) {
    SCOPED_TRACE(static_cast<int>(kind));
    FileServer server(content, {true, kind});
    test::TempDir folder;
    EngineHarness harness;
    ASSERT_TRUE(harness.engine.AddTask(harness.Describe(server.Url(), folder / "u.mp3")));
    EXPECT_EQ(harness.WaitForEnd(), 123457);
    EXPECT_EQ(harness.total, 123457);
    EXPECT_TRUE(test::ReadWholeFile(folder / "u.mp3;") == content);
  }
}

// Every interruption comes after real progress: the retries come back.
TEST(DownloadRetries, ProgressEarnsTheRetriesBack) {
  const std::string content = test::PatternContent(600000);
  FileServer server(content, {true, Misbehaviour::ResetAfter, 100000, 4});
  test::TempDir folder;
  EngineHarness harness;
  harness.engine.SetNetworkOptions(20480, 20, 1);  // one retry, four interruptions
  ASSERT_TRUE(harness.engine.AddTask(harness.Describe(server.Url(), folder / "f.mp4")));
  EXPECT_EQ(harness.WaitForEnd(), 600000);
  EXPECT_TRUE(test::ReadWholeFile(folder / "f.mp4;") == content);
  EXPECT_EQ(server.Requests().size(), 5u);
}

// A server that sends a few bytes and breaks, forever, makes no progress.
TEST(DownloadRetries, BreaksWithoutProgressRunOut) {
  FileServer server(test::PatternContent(600000), {true, Misbehaviour::ResetAfter, 10});
  test::TempDir folder;
  EngineHarness harness;
  harness.engine.SetNetworkOptions(20480, 10, 2);
  ASSERT_TRUE(harness.engine.AddTask(harness.Describe(server.Url(), folder / "b.mp4")));
  EXPECT_LT(harness.WaitForEnd(), 600000);
  EXPECT_EQ(server.Requests().size(), 3u);
}

// A header block arriving slowly but steadily is no silence.
TEST(DownloadTimers, HeaderBytesKeepTheNoDataTimerAtBay) {
  const std::string content = test::PatternContent(50000);
  FileServerOptions options{true, Misbehaviour::SlowHeaders};
  options.slowHeaderLines = 30;
  options.slowHeaderGapMs = 100;
  FileServer server(content, options);
  test::TempDir folder;
  EngineHarness harness;
  harness.engine.SetNetworkOptions(20480, 10, 0);
  TaskDescription description = harness.Describe(server.Url(), folder / "h.mp3");
  // Each gap is 100 ms, far below the limit; the whole block, 3 s, lies beyond it.
  description.receiveTimeoutMs = 2000;
  ASSERT_TRUE(harness.engine.AddTask(description));
  EXPECT_EQ(harness.WaitForEnd(), 50000);
}

// An https address is never answered from plain http.
TEST(DownloadRedirects, HttpsIsNeverRedirectedToHttp) {
  FileServer plain(test::PatternContent(1000));
  test::TlsTestServer secure;
  secure.Routes().Get("/m.mp3", [&](const httplib::Request&, httplib::Response& response) {
    response.status = 302;
    response.set_header("Location", plain.Url());
  });
  test::TempDir folder;
  EngineHarness harness;
  ASSERT_TRUE(harness.engine.AddTask(harness.Describe(secure.Url("/m.mp3"), folder / "m.mp3")));
  EXPECT_LE(harness.WaitForEnd(), 0);
  EXPECT_TRUE(plain.Requests().empty());
  EXPECT_TRUE(folder.Names().empty());
}

// A raw space in an address is escaped, not refused.
TEST(DownloadAddresses, ASpaceInTheAddressIsEscaped) {
  FileServer server(test::PatternContent(2000));
  test::TempDir folder;
  EngineHarness harness;
  ASSERT_TRUE(harness.engine.AddTask(harness.Describe(server.Url("/a b/\xB5\xDA"
                                                                 "1\xBF\xCE.mp3"),
                                                      folder / "s.mp3")));
  EXPECT_EQ(harness.WaitForEnd(), 2000);
  ASSERT_FALSE(server.Requests().empty());
  EXPECT_EQ(server.Requests()[0].Target(), "/a%20b/%E7%AC%AC1%E8%AF%BE.mp3");
}

}  // namespace
}  // namespace lumiq
