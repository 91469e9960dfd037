// DirectWebRequest against real local servers.
#include <gtest/gtest.h>

#include "net/DirectWebRequest.h"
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

TEST(DirectWebRequest, AgentFromTheHeaderText) {
  struct {
    const char* headers;
    const char* agent;
  } cases[] = {
      {"", "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)"},
      {"Accept: x\r\nUser-Agent: Mine/1.0\r\nX: y", "Mine/1.0"},
      {"user-agent: other", "other"},
      {"X-First: one\r\nuser-agent: two", "one"},  // the value after the text's first colon
      {"User-Agent:", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DirectRequestAgent(c.headers), c.agent) << c.headers;
}

TEST(DirectWebRequest, SendsAgentDefaultsAndNoCachingOnTheWire) {
  RawHttpServer server(Answer(HttpResponse(200, "notice", {"Set-Cookie: n=1; path=/"})));
  Text headers;
  Text responseHeaders;
  Text newCookies;
  DirectWebRequestParams params{server.Url("/notice.html?v=1")};
  params.headers = &headers;
  params.responseHeaders = &responseHeaders;
  params.newCookies = &newCookies;
  params.postText = "ignored for GET";
  EXPECT_EQ(Body(DirectWebRequest(params)), "notice");
  EXPECT_EQ(headers,
            "Accept: */*\r\nReferer: " + server.Url("/notice.html?v=1") + "\r\nAccept-Language: zh-cn");

  const RecordedRequest request = server.Requests().at(0);
  EXPECT_EQ(request.requestLine, "GET /notice.html?v=1 HTTP/1.1");
  EXPECT_EQ(request.Header("User-Agent"), "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)");
  EXPECT_EQ(request.CountHeaders("User-Agent"), 1);
  EXPECT_EQ(request.Header("Pragma"), "no-cache");
  EXPECT_EQ(request.Header("Cache-Control"), "no-cache");
  EXPECT_EQ(request.CountHeaders("Cookie"), 0);
  EXPECT_EQ(request.body, "");
  EXPECT_EQ(responseHeaders.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
  EXPECT_TRUE(responseHeaders.ends_with("\r\n\r\n"));
  EXPECT_EQ(newCookies, "n=1");
}

TEST(DirectWebRequest, BodiesAndCookies) {
  RawHttpServer server(Answer(HttpResponse(200, "ok")));
  ByteSet postBytes;
  Text cookies;
  DirectWebRequestParams params{server.Url("/post")};
  params.method = 1;
  params.postText = "a=1";
  params.postBytes = &postBytes;
  params.cookies = &cookies;  // given empty: no cookie line, the merge still runs
  EXPECT_EQ(Body(DirectWebRequest(params)), "ok");
  EXPECT_EQ(postBytes, ToBytes("a=1"));
  RecordedRequest request = server.Requests().back();
  EXPECT_EQ(request.Method(), "POST");
  EXPECT_EQ(request.body, "a=1");
  EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(request.CountHeaders("Cookie"), 0);

  Text prefixed = "Cookie: k=v";
  params.method = 0;
  params.cookies = &prefixed;
  DirectWebRequest(params);
  request = server.Requests().back();
  EXPECT_EQ(request.Header("Cookie"), "k=v");
  EXPECT_EQ(request.CountHeaders("Cookie"), 1);
  EXPECT_EQ(request.body, "");
}

TEST(DirectWebRequest, RedirectsAndFailures) {
  RawHttpServer plain([](const RecordedRequest& request, RawConnection& connection) {
    if (request.Target() == "/final")
      connection.Write(HttpResponse(200, "plain final"));
    else
      connection.Write(HttpResponse(301, "moved", {"Location: /final"}));
  });
  test::TlsTestServer secure;
  secure.Routes().Get("/down", [&](const httplib::Request&, httplib::Response& response) {
    response.set_redirect(plain.Url("/final"));
  });
  secure.Routes().Get("/page", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("secure page", "text/plain");
  });

  EXPECT_EQ(Body(DirectWebRequest({plain.Url("/start")})), "plain final");
  DirectWebRequestParams noRedirect{plain.Url("/start")};
  noRedirect.noRedirect = true;
  EXPECT_EQ(Body(DirectWebRequest(noRedirect)), "moved");
  EXPECT_EQ(Body(DirectWebRequest({secure.Url("/page")})), "secure page");
  EXPECT_TRUE(DirectWebRequest({secure.Url("/down")}).empty()) << "https never falls back to http";

  Text responseHeaders = "x";
  DirectWebRequestParams unreachable{"http://127.0.0.1:1/"};
  unreachable.responseHeaders = &responseHeaders;
  EXPECT_TRUE(DirectWebRequest(unreachable).empty());
  EXPECT_EQ(responseHeaders, "");
}

TEST(DirectWebRequest, ThroughAProxy) {
  test::TinyProxy proxy("", "");
  ASSERT_TRUE(proxy.Running());
  RawHttpServer server(Answer(HttpResponse(200, "proxied")));
  DirectWebRequestParams params{server.Url("/x")};
  params.proxy = proxy.Address();
  EXPECT_EQ(Body(DirectWebRequest(params)), "proxied");
  EXPECT_EQ(server.Requests().size(), 1u);
}

}  // namespace
}  // namespace lumiq
