// What WebRequest asks of the request object, where the wire cannot show it.
#include <gtest/gtest.h>

#include "net/WebRequest.h"
#include "tests/net/RecordingRequestObject.h"

namespace lumiq {
namespace {

std::vector<std::string> CallsFor(WebRequestParams params) {
  test::RecordingRequestObject object;
  params.requestObject = &object;
  WebRequest(params);
  return object.calls;
}

std::vector<std::string> Starting(const std::vector<std::string>& calls, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& call : calls)
    if (call.rfind(prefix, 0) == 0) found.push_back(call);
  return found;
}

TEST(WebRequestCalls, TimeOuts) {
  struct {
    int timeoutSeconds;
    std::vector<std::string> expected;
  } cases[] = {
      {0, {"SetTimeouts 15000 15000 15000 15000"}},
      {-5, {"SetTimeouts 15000 15000 15000 15000"}},
      {2, {"SetTimeouts 2000 2000 2000 2000"}},
      {-1, {}},
  };
  for (const auto& c : cases) {
    WebRequestParams params{"http://h/"};
    params.timeoutSeconds = c.timeoutSeconds;
    EXPECT_EQ(Starting(CallsFor(params), "SetTimeouts"), c.expected) << c.timeoutSeconds;
  }
}

TEST(WebRequestCalls, OrderOfOperations) {
  WebRequestParams params{"http://h/p"};
  Text cookies = "c=1";
  Text headers = "X-A: 1\r\nno colon line\r\nCookie: d=2";
  params.cookies = &cookies;
  params.headers = &headers;
  params.proxy = "127.0.0.1:3128";
  params.proxyUser = "user";
  params.proxyPassword = "password";
  params.noRedirect = true;
  EXPECT_EQ(CallsFor(params),
            (std::vector<std::string>{
                "SetTimeouts 15000 15000 15000 15000",
                "SetProxy 2 127.0.0.1:3128",
                "SetRequestHeader [Proxy-Authorization] [Basic dXNlcjpwYXNzd29yZA==]",
                "Open GET http://h/p",
                "Option 6 0",
                "SetRequestHeader [Cookie] [c=1]",
                "SetRequestHeader [X-A] [1]",
                "SetRequestHeader [] []",
                "SetRequestHeader [Cookie] [d=2]",
                "SetRequestHeader [Accept] [*/*]",
                "SetRequestHeader [Referer] [http://h/p]",
                "SetRequestHeader [Accept-Language] [zh-cn]",
                "SetRequestHeader [User-Agent] [Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)]",
                "Send text []",
            }));
  EXPECT_EQ(cookies, "s=1; c=1");
}

TEST(WebRequestCalls, ProxyCredentialsOnlyForBasicWithAUser) {
  WebRequestParams params{"http://h/"};
  params.proxy = "p:1";
  params.proxyUser = "u";
  params.proxyAuthMode = 2;
  EXPECT_TRUE(Starting(CallsFor(params), "SetRequestHeader [Proxy-Authorization]").empty());
  params.proxyAuthMode.reset();
  params.proxyUser.clear();
  EXPECT_TRUE(Starting(CallsFor(params), "SetRequestHeader [Proxy-Authorization]").empty());
  params.proxy.clear();
  params.proxyUser = "u";
  EXPECT_TRUE(Starting(CallsFor(params), "SetProxy").empty());
}

TEST(WebRequestCalls, BodyChoice) {
  WebRequestParams params{"http://h/"};
  params.method = 1;
  params.postText = "text";
  EXPECT_EQ(Starting(CallsFor(params), "Send"), std::vector<std::string>{"Send text [text]"});
  params.postBytes = ToBytes("bytes");
  EXPECT_EQ(Starting(CallsFor(params), "Send"), std::vector<std::string>{"Send bytes [bytes]"});
}

}  // namespace
}  // namespace lumiq
