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

// Each caller asks its own question of one parse: the engine's schemes, the
// shell's, and whether an address is secure.
TEST(UrlParts, OneParseAnswersEachCallersQuestion) {
  struct {
    const char* address;
    UrlScheme scheme;
    const char* rest;
    bool web;
    bool secure;
    bool ftp;
  } cases[] = {
      {"http://h/x", UrlScheme::Http, "h/x", true, false, false},
      {"HTTPS://H/X", UrlScheme::Https, "H/X", true, true, false},
      {"HtTpS://h", UrlScheme::Https, "h", true, true, false},
      {"ftp://files.example/a.mp3", UrlScheme::Ftp, "files.example/a.mp3", false, false, true},
      {"file:///etc/passwd", UrlScheme::Other, "/etc/passwd", false, false, false},
      {"file://host/etc", UrlScheme::Other, "host/etc", false, false, false},
      {"javascript://x", UrlScheme::Other, "x", false, false, false},
      {"https://", UrlScheme::Https, "", true, true, false},
      {"example.com/http://x", UrlScheme::None, "", false, false, false},  // not at the start
      {" http://x", UrlScheme::None, "", false, false, false},
      {"://x", UrlScheme::None, "", false, false, false},
      {"", UrlScheme::None, "", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    const ParsedUrl url = ParseUrl(c.address);
    EXPECT_EQ(url.scheme, c.scheme);
    EXPECT_EQ(url.rest, c.rest);
    EXPECT_EQ(url.IsWeb(), c.web);
    EXPECT_EQ(url.IsSecure(), c.secure);
    EXPECT_EQ(url.IsFtp(), c.ftp);
  }
}

}  // namespace
}  // namespace lumiq
