// WebRequest against real local servers: what goes over the wire and what comes back.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "net/TlsTrust.h"
#include "net/WebRequest.h"
#include "tests/net/HttpTestEnvironment.h"
#include "tests/net/HttpTestHelpers.h"
#include "tests/support/RawHttpServer.h"
#include "tests/support/TinyProxy.h"
#include "tests/support/TlsTestServer.h"

namespace lumiq {
namespace {

using test::HttpResponse;
using test::RawConnection;
using test::RawHttpServer;
using test::RecordedRequest;

using test::Answer;
using test::Body;

std::vector<std::string> NamesOf(const RecordedRequest& request) {
  std::vector<std::string> names;
  for (const std::string& line : request.headerLines) names.push_back(line.substr(0, line.find(':')));
  return names;
}

TEST(WebRequest, SendsTheDefaultHeadersInOrderAndWritesThemBack) {
  RawHttpServer server(Answer(HttpResponse(200, "hello")));
  Text headers;
  WebRequestParams params{server.Url("/api?x=1")};
  params.headers = &headers;
  EXPECT_EQ(Body(WebRequest(params)), "hello");

  Text expected =
      "Accept: */*\r\nReferer: " + server.Url("/api?x=1") +
      "\r\nAccept-Language: zh-cn\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
  EXPECT_EQ(headers, expected);
  ASSERT_EQ(server.Requests().size(), 1u);
  const RecordedRequest request = server.Requests()[0];
  EXPECT_EQ(request.requestLine, "GET /api?x=1 HTTP/1.1");
  EXPECT_EQ(NamesOf(request),
            (std::vector<std::string>{"Host", "Accept", "Referer", "Accept-Language", "User-Agent"}));
  EXPECT_EQ(request.Header("Referer"), server.Url("/api?x=1"));
  EXPECT_EQ(request.body, "");
}

TEST(WebRequest, MethodsHeadersAndBodies) {
  RawHttpServer server(Answer(HttpResponse(200, "ok")));
  struct Case {
    const char* name;
    int method;
    Text headers;
    Text postText;
    ByteSet postBytes;
    const char* requestMethod;
    const char* contentType;
    const char* body;
    int userAgents;
  } cases[] = {
      {"out of range is GET", 9, "", "", {}, "GET", "", "", 1},
      {"negative is GET", -1, "", "", {}, "GET", "", "", 1},
      {"POST gets the form type", 1, "", "a=1", {}, "POST", "application/x-www-form-urlencoded", "a=1", 1},
      {"PUT gets no type", 3, "", "x", {}, "PUT", "", "x", 1},
      {"lower-case type renamed", 1, "content-type: text/plain", "t", {}, "POST", "text/plain", "t", 1},
      {"bytes win over text", 1, "", "text", ToBytes("bytes"), "POST", "application/x-www-form-urlencoded",
       "bytes", 1},
      {"own User-Agent only", 0, "User-Agent: Mine", "", {}, "GET", "", "", 1},
      {"lower-case agent gets the default too", 0, "user-agent: mine", "", {}, "GET", "", "", 2},
  };
  std::size_t seen = 0;
  for (Case& c : cases) {
    WebRequestParams params{server.Url("/m")};
    params.method = c.method;
    params.headers = &c.headers;
    params.postText = c.postText;
    params.postBytes = c.postBytes;
    EXPECT_EQ(Body(WebRequest(params)), "ok") << c.name;
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), ++seen) << c.name;
    const RecordedRequest& request = requests.back();
    EXPECT_EQ(request.Method(), c.requestMethod) << c.name;
    EXPECT_EQ(request.Header("Content-Type"), c.contentType) << c.name;
    EXPECT_EQ(request.CountHeaders("Content-Type"), *c.contentType ? 1 : 0) << c.name;
    EXPECT_EQ(request.body, c.body) << c.name;
    EXPECT_EQ(request.CountHeaders("User-Agent"), c.userAgents) << c.name;
  }
}

TEST(WebRequest, CookiesStatusAndResponseHeaders) {
  RawHttpServer server(Answer(HttpResponse(
      201, "made", {"Set-Cookie: sid=abc; Path=/; HttpOnly", "Set-Cookie: old=deleted", "X-Extra: 1"})));
  Text cookies = "old=1; keep = 2";
  Text newCookies = "stale";
  Text responseHeaders;
  long status = 0;
  WebRequestParams params{server.Url("/c")};
  params.cookies = &cookies;
  params.newCookies = &newCookies;
  params.responseHeaders = &responseHeaders;
  params.status = &status;
  EXPECT_EQ(Body(WebRequest(params)), "made");
  EXPECT_EQ(server.Requests()[0].Header("Cookie"), "old=1; keep = 2");
  EXPECT_EQ(status, 201);
  EXPECT_EQ(responseHeaders,
            "Set-Cookie: sid=abc; Path=/; HttpOnly\r\nSet-Cookie: old=deleted\r\nX-Extra: 1\r\n"
            "Content-Length: 4\r\n");
  EXPECT_EQ(cookies, "sid=abc; keep=2");
  EXPECT_EQ(newCookies, cookies);

  Text unmerged = "a=1";
  params.cookies = &unmerged;
  params.autoMergeCookies = false;
  WebRequest(params);
  EXPECT_EQ(unmerged, "a=1");
  EXPECT_EQ(newCookies, "sid=abc; old=deleted");

  Text empty;
  params.cookies = &empty;  // given though empty: still sent
  WebRequest(params);
  EXPECT_EQ(server.Requests().back().CountHeaders("Cookie"), 1);
}

TEST(WebRequest, FollowsRedirectsUnlessTold) {
  RawHttpServer server([](const RecordedRequest& request, RawConnection& connection) {
    if (request.Target() == "/final")
      connection.Write(HttpResponse(200, "final", {"X-Final: yes"}));
    else
      connection.Write(HttpResponse(302, "moved", {"Location: /final", "X-Redirect: yes"}));
  });
  Text responseHeaders;
  long status = 0;
  WebRequestParams params{server.Url("/start")};
  params.responseHeaders = &responseHeaders;
  params.status = &status;
  EXPECT_EQ(Body(WebRequest(params)), "final");
  EXPECT_EQ(status, 200);
  EXPECT_EQ(responseHeaders.find("X-Redirect"), Text::npos) << "only the final response's headers";
  EXPECT_NE(responseHeaders.find("X-Final: yes"), Text::npos);

  params.noRedirect = true;
  EXPECT_EQ(Body(WebRequest(params)), "moved");
  EXPECT_EQ(status, 302);
}

TEST(WebRequest, RefusesEndlessRedirectsAndOtherSchemes) {
  RawHttpServer server([](const RecordedRequest& request, RawConnection& connection) {
    std::string next = request.Target() == "/file" ? "file:///etc/passwd" : request.Target() + "x";
    connection.Write(HttpResponse(302, "", {"Location: " + next}));
  });
  long status = -1;
  WebRequestParams params{server.Url("/loop")};
  params.status = &status;
  EXPECT_TRUE(WebRequest(params).empty());
  EXPECT_EQ(status, 0);
  EXPECT_EQ(server.Requests().size(), 11u) << "the first request and ten redirects";
  params.url = server.Url("/file");
  EXPECT_TRUE(WebRequest(params).empty());
  EXPECT_EQ(status, 0);
}

TEST(WebRequest, AFailedExchangeGivesEmptyResults) {
  int closedPort;
  {
    RawHttpServer gone(Answer(""));
    closedPort = gone.Port();
  }
  Text cookies = "a = 1";
  Text newCookies = "x";
  Text responseHeaders = "x";
  long status = 7;
  WebRequestParams params{"http://127.0.0.1:" + std::to_string(closedPort) + "/"};
  params.cookies = &cookies;
  params.newCookies = &newCookies;
  params.responseHeaders = &responseHeaders;
  params.status = &status;
  EXPECT_TRUE(WebRequest(params).empty());
  EXPECT_EQ(responseHeaders, "");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(cookies, "a=1") << "the merge still runs";
  EXPECT_EQ(newCookies, "a=1");
}

TEST(WebRequest, AnOversizedBodyFails) {
  RawHttpServer server([](const RecordedRequest&, RawConnection& connection) {
    const std::size_t size = (64u << 20) + 1;
    connection.Write("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\n\r\n");
    std::string chunk(1 << 20, 'x');
    for (std::size_t sent = 0;
         sent < size && connection.Write(chunk.substr(0, std::min(chunk.size(), size - sent)));)
      sent += chunk.size();
  });
  EXPECT_TRUE(WebRequest({server.Url("/big")}).empty());
}

// The stall lasts until the test releases it: only the no-data timer ends the exchange.
TEST(WebRequest, AStalledServerTimesOut) {
  std::atomic<bool> release{false};
  RawHttpServer server([&](const RecordedRequest&, RawConnection& connection) {
    connection.Write("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc");
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    connection.Close();
  });
  WebRequestParams params{server.Url("/stall")};
  params.timeoutSeconds = 1;
  long status = -1;
  params.status = &status;
  auto exchange = std::async(std::launch::async, [&] { return WebRequest(params); });
  const bool ended = exchange.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  release = true;
  ASSERT_TRUE(ended) << "the exchange has not ended after 30 s";
  EXPECT_TRUE(exchange.get().empty());
  EXPECT_EQ(status, 0);
}

TEST(WebRequest, AGivenRequestObjectKeepsItsConnection) {
  RawHttpServer server(Answer(HttpResponse(200, "again")));
  std::unique_ptr<RequestObject> object = CreateRequestObject();
  ASSERT_TRUE(object);
  WebRequestParams params{server.Url("/1")};
  params.requestObject = object.get();
  EXPECT_EQ(Body(WebRequest(params)), "again");
  params.url = server.Url("/2");
  EXPECT_EQ(Body(WebRequest(params)), "again");
  EXPECT_EQ(server.ConnectionsAccepted(), 1);
}

TEST(WebRequest, VerifiesCertificates) {
  struct {
    test::LeafKind kind;
    bool accepted;
  } cases[] = {
      {test::LeafKind::Valid, true},
      {test::LeafKind::SelfSigned, false},
      {test::LeafKind::WrongHost, false},
      {test::LeafKind::Expired, false},
  };
  for (const auto& c : cases) {
    test::TlsTestServer server(c.kind);
    server.Routes().Get("/s", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("secret", "text/plain");
    });
    EXPECT_EQ(Body(WebRequest({server.Url("/s")})), c.accepted ? "secret" : "") << static_cast<int>(c.kind);
  }
  // The certificates are read once per process: a change of the extra ones still counts from the next
  // exchange.
  test::TlsTestServer server(test::LeafKind::Valid);
  server.Routes().Get("/s", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("secret", "text/plain");
  });
  TrustExtraCertificates({});
  EXPECT_EQ(Body(WebRequest({server.Url("/s")})), "") << "the test CA is no longer trusted";
  TrustExtraCertificates(test::TestCa().CertificatePem());
  EXPECT_EQ(Body(WebRequest({server.Url("/s")})), "secret");
}

// The system's CA certificates are trusted (where Debian's libcurl looks for
// them), and the extra ones besides.
TEST(TlsTrust, TheSystemBundleAndTheExtraCertificates) {
  const char* bundle = "/etc/ssl/certs/ca-certificates.crt";
  std::ifstream file(bundle);
  ASSERT_TRUE(file) << bundle << " (package ca-certificates)";
  int inBundle = 0;
  for (std::string line; std::getline(file, line);) inBundle += line == "-----BEGIN CERTIFICATE-----";
  ASSERT_GT(inBundle, 0);
  TrustExtraCertificates({});
  EXPECT_EQ(TrustedCertificateCount(), inBundle);
  TrustExtraCertificates(test::TestCa().CertificatePem());
  EXPECT_EQ(TrustedCertificateCount(), inBundle + 1);
}

// A request object keeps its handle between exchanges; each new TLS
// connection is still checked against the certificates as they are then. The
// server resumes no session: a resumed one carries the check it passed.
TEST(WebRequest, AKeptRequestObjectChecksEachNewConnectionAnew) {
  test::TlsTestServer server(test::LeafKind::Valid, test::SessionResumption::Off);
  server.Routes().Get("/s", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("Connection", "close");  // the next exchange makes a new connection
    response.set_content("secret", "text/plain");
  });
  std::unique_ptr<RequestObject> object = CreateRequestObject();
  ASSERT_TRUE(object);
  WebRequestParams params{server.Url("/s")};
  params.requestObject = object.get();
  EXPECT_EQ(Body(WebRequest(params)), "secret");
  TrustExtraCertificates({});
  EXPECT_EQ(Body(WebRequest(params)), "") << "the test CA is no longer trusted";
  TrustExtraCertificates(test::TestCa().CertificatePem());
  EXPECT_EQ(Body(WebRequest(params)), "secret");
}

TEST(WebRequest, ProxyCredentialsReachTheProxyOnly) {
  test::TinyProxy proxy("user", "password");
  ASSERT_TRUE(proxy.Running());
  RawHttpServer plain(Answer(HttpResponse(200, "via proxy")));
  test::TlsTestServer secure;
  std::atomic<int> proxyAuthorizationSeen{0};
  secure.Routes().Get("/s", [&](const httplib::Request& request, httplib::Response& response) {
    if (request.has_header("Proxy-Authorization")) ++proxyAuthorizationSeen;
    response.set_content("secure via proxy", "text/plain");
  });

  long status = 0;
  WebRequestParams params{plain.Url("/p")};
  params.proxy = proxy.Address();
  params.proxyUser = "user";
  params.proxyPassword = "password";
  params.status = &status;
  EXPECT_EQ(Body(WebRequest(params)), "via proxy");
  ASSERT_EQ(plain.Requests().size(), 1u);
  EXPECT_EQ(plain.Requests()[0].CountHeaders("Proxy-Authorization"), 0);

  params.url = secure.Url("/s");
  EXPECT_EQ(Body(WebRequest(params)), "secure via proxy") << "through a CONNECT tunnel";
  EXPECT_EQ(proxyAuthorizationSeen, 0);

  params.url = plain.Url("/p");
  params.proxyAuthMode = 2;  // no credentials: the proxy refuses
  WebRequest(params);
  EXPECT_EQ(status, 407);
  EXPECT_EQ(plain.Requests().size(), 1u);
}

}  // namespace
}  // namespace lumiq
