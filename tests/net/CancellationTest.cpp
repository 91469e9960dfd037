// Exchanges ended from another thread, and the no-data timer that header
// bytes keep alive, in both clients against real local servers.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "net/DirectWebRequest.h"
#include "net/WebRequest.h"
#include "tests/net/HttpTestHelpers.h"

namespace lumiq {
namespace {

using test::RawConnection;
using test::RawHttpServer;
using test::RecordedRequest;

// Keeps an exchange alive without ever finishing it: a header line every
// 100 ms, so neither client's no-data timer ends it, until released.
struct TricklingServer {
  std::atomic<bool> release{false};
  RawHttpServer server{[this](const RecordedRequest&, RawConnection& connection) {
    connection.Write("HTTP/1.1 200 OK\r\n");
    while (!release && connection.Write("X-Wait: 1\r\n"))
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }};
  ~TricklingServer() { release = true; }
};

struct Client {
  const char* name;
  std::function<ByteSet(const Text& url, Cancellation* cancel)> request;
};

const Client kClients[] = {
    {"WebRequest",
     [](const Text& url, Cancellation* cancel) {
       WebRequestParams params{url};
       params.timeoutSeconds = 3600;
       params.cancel = cancel;
       return WebRequest(params);
     }},
    {"DirectWebRequest",
     [](const Text& url, Cancellation* cancel) {
       DirectWebRequestParams params{url};
       params.cancel = cancel;
       return DirectWebRequest(params);
     }},
};

TEST(Cancellation, EndsARunningExchangeFromAnotherThread) {
  for (const Client& client : kClients) {
    SCOPED_TRACE(client.name);
    TricklingServer site;
    Cancellation cancel;
    auto exchange =
        std::async(std::launch::async, [&] { return client.request(site.server.Url("/slow"), &cancel); });
    while (site.server.Requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    cancel.Cancel();
    // Far below the clients' own limits (an hour; the direct client's 60 s in
    // all), far above what a cancelled exchange takes on any machine.
    ASSERT_EQ(exchange.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(exchange.get().empty());
  }
}

TEST(Cancellation, ACancelledTokenRefusesLaterExchanges) {
  RawHttpServer server(test::Answer(test::HttpResponse(200, "late")));
  Cancellation cancel;
  cancel.Cancel();
  for (const Client& client : kClients) {
    SCOPED_TRACE(client.name);
    EXPECT_TRUE(client.request(server.Url("/"), &cancel).empty());
  }
}

// A header block arriving slowly but steadily is not cut by the no-data timer.
TEST(NoDataTimer, HeaderBytesCountAsData) {
  RawHttpServer server([](const RecordedRequest&, RawConnection& connection) {
    connection.Write("HTTP/1.1 200 OK\r\n");
    for (int i = 0; i < 20; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      connection.Write("X-Slow: " + std::to_string(i) + "\r\n");
    }
    connection.Write("Content-Length: 4\r\n\r\nbody");
  });
  WebRequestParams params{server.Url("/")};
  // Each gap (200 ms) is far below the limit, the whole header block (4 s) beyond it.
  params.timeoutSeconds = 3;
  EXPECT_EQ(test::Body(WebRequest(params)), "body");
}

}  // namespace
}  // namespace lumiq
