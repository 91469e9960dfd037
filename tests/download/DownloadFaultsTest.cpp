// The engine against servers whose file changes, whose answers have no
// length, whose link breaks again and again, or who redirect where they must
// not: what ends on disk, and which total the end event carries.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/download/EngineHarness.h"
#include "tests/net/HttpTestEnvironment.h"
#include "tests/support/FileServer.h"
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

// Several connections: a changed file stops them all and starts again with one.
TEST(DownloadVersions, AChangeSeenByOneOfSeveralConnectionsRestartsWithOne) {
  const std::string v1 = test::PatternContent(4 << 20);
  const std::string v2 = test::PatternContent((4 << 20) + 5000).substr(5000);
  FileServer server(v1, {true, Misbehaviour::None, 0, 0, 0, 0, "\"one\""});
  server.SetLaterVersion({2, v2, "\"two\""});  // the first two ranges see the old file
  test::TempDir folder;
  EngineHarness harness;
  TaskDescription description = harness.Describe(server.Url(), folder / "m.mp4");
  description.connections = 4;
  ASSERT_TRUE(harness.engine.AddTask(description));
  EXPECT_EQ(harness.WaitForEnd(), static_cast<std::int64_t>(v2.size()));
  EXPECT_TRUE(test::ReadWholeFile(folder / "m.mp4;") == v2);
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
