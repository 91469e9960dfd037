#include <gtest/gtest.h>

#include "net/UrlParts.h"

namespace lumiq {
namespace {

TEST(UrlParts, SplitsAddressesAsTheDirectClientConnects) {
  struct {
    const char* address;
    const char* host;
    const char* hostWithPort;
    long port;
    const char* path;
  } cases[] = {
      {"HTTPS://Host.Example:8443/A/b?x=1", "host.example", "host.example:8443", 8443, "/A/b?x=1"},
      {"http://example.com", "example.com", "example.com", 80, "/"},
      {"example.com/x", "example.com", "example.com", 80, "/x"},
      {"HTTPS://x.y", "x.y", "x.y", 443, "/"},
      {"http://t/x", "t", "t", 80, "/x"},  // the host "t" is not the "t" of "http"
      {"http://a.b:99", "a.b", "a.b:99", 99, "/"},
      {"https://h/p/q.html#frag", "h", "h", 443, "/p/q.html#frag"},
      {"", "", "", 80, "/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UrlHost(c.address), c.host) << c.address;
    EXPECT_EQ(UrlHost(c.address, true), c.hostWithPort) << c.address;
    EXPECT_EQ(UrlPort(c.address), c.port) << c.address;
    EXPECT_EQ(UrlPath(c.address), c.path) << c.address;
  }
}

}  // namespace
}  // namespace lumiq
