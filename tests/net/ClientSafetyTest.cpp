// What neither HTTP client may do, whatever the address, the header text or
// the server says: follow https down to http, let a bare line break start a
// header of the caller's text or of the address (the default Referer), or
// refuse an address over a raw space.
#include <gtest/gtest.h>

#include "net/DirectWebRequest.h"
#include "net/WebRequest.h"
#include "tests/net/HttpTestEnvironment.h"
#include "tests/net/HttpTestHelpers.h"
#include "tests/support/TlsTestServer.h"

namespace lumiq {
namespace {

using test::RawHttpServer;

struct Client {
  const char* name;
  std::function<ByteSet(const Text& url)> request;
};

const Client kClients[] = {
    {"WebRequest", [](const Text& url) { return WebRequest({url}); }},
    {"DirectWebRequest", [](const Text& url) { return DirectWebRequest({url}); }},
};

TEST(ClientSafety, HttpsIsNeverRedirectedToHttp) {
  for (const Client& client : kClients) {
    SCOPED_TRACE(client.name);
    RawHttpServer plain(test::Answer(test::HttpResponse(200, "clear text")));
    test::TlsTestServer secure;
    secure.Routes().Get("/page", [&](const httplib::Request&, httplib::Response& response) {
      response.status = 302;
      response.set_header("Location", plain.Url("/landing"));
    });
    EXPECT_EQ(test::Body(client.request(secure.Url("/page"))), "");
    EXPECT_TRUE(plain.Requests().empty()) << "no request, and so no https Referer, in clear text";
  }
}

TEST(ClientSafety, ARawSpaceInTheAddressIsEscaped) {
  for (const Client& client : kClients) {
    SCOPED_TRACE(client.name);
    RawHttpServer server(test::Answer(test::HttpResponse(200, "ok")));
    EXPECT_EQ(test::Body(client.request(server.Url("/a b/\xD6\xD0?q=1 2"))), "ok");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0].Target(), "/a%20b/%E4%B8%AD?q=1%202");
  }
}

// The address is the default Referer: its control bytes are escaped there,
// its spaces and other characters written back as they stand.
TEST(ClientSafety, TheAddressStartsNoHeaderLineThroughTheReferer) {
  struct Case {
    const char* name;
    std::string query;
    std::string refererQuery;
  } cases[] = {
      {"CR LF", "a=1\r\nX-Injected: 1", "a=1%0D%0AX-Injected: 1"},
      {"LF alone", "a=1\nX-Injected: 1", "a=1%0AX-Injected: 1"},
      {"CR alone", "a=1\rX-Injected: 1", "a=1%0DX-Injected: 1"},
      {"tab, another control byte and DEL", "a=\t\x01\x7F b", "a=%09%01%7F b"},
  };
  for (const Client& client : kClients) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(client.name) + ": " + c.name);
      RawHttpServer server(test::Answer(test::HttpResponse(200, "ok")));
      EXPECT_EQ(test::Body(client.request(server.Url("/echo?" + c.query))), "ok");
      const auto requests = server.Requests();
      ASSERT_EQ(requests.size(), 1u);
      const auto& request = requests[0];
      EXPECT_EQ(request.CountHeaders("X-Injected"), 0);
      EXPECT_EQ(request.CountHeaders("Referer"), 1);
      EXPECT_EQ(request.Header("Referer"), server.Url("/echo?" + c.refererQuery));
    }
  }
}

TEST(ClientSafety, TheDirectClientRefusesBareLineBreaks) {
  RawHttpServer server(test::Answer(test::HttpResponse(200, "ok")));
  struct Case {
    const char* name;
    Text headers;
    Text cookies;
  } cases[] = {
      {"LF in a header line", "X-A: 1\nX-Injected: 1", ""},
      {"CR in a header line", "X-A: 1\rX-Injected: 1", ""},
      {"LF in the cookies", "", "a=1\nX-Injected: 1"},
      {"LF in the agent line", "User-Agent: agent\nX-Injected: 1", ""},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    DirectWebRequestParams params{server.Url("/")};
    params.headers = &c.headers;
    if (!c.cookies.empty()) params.cookies = &c.cookies;
    EXPECT_EQ(test::Body(DirectWebRequest(params)), "ok");
  }
  ASSERT_EQ(server.Requests().size(), std::size(cases));
  for (const auto& request : server.Requests()) {
    EXPECT_EQ(request.CountHeaders("X-Injected"), 0);
    EXPECT_EQ(request.CountHeaders("X-A"), 0);
    for (const std::string& line : request.headerLines)
      EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace lumiq
