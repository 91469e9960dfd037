// Collecting and merging cookie texts.
#include <gtest/gtest.h>

#include "net/Cookies.h"
#include "text/TextPieces.h"

namespace lumiq {
namespace {

TEST(CookieMerge, MergesKeptAndReceivedTexts) {
  struct {
    const char* kept;
    const char* received;
    const char* merged;
    const char* receivedAfter;
  } cases[] = {
      {"a=1; b=2", "b=3; c=4", "b=3; c=4; a=1", "b=3;c=4"},
      {"a=1; b=2", "b=deleted", "a=1", "b=deleted"},
      {"a=1", "", "a=1", ""},
      {"", "", "", ""},
      {"x = 1 ;y=2", "", "x=1; y=2", ""},
      {"v=a b", "", "v=ab", ""},
      {"", "b=1;b=2", "b=1; b=2", "b=1;b=2"},
      {"", "b=1;b=1", "b=1", "b=1;b=1"},
      {"a=1;a=2", "", "a=1", ""},
      {"a=1;;b=2", "", "a=1; ; b=2", ""},
      {"sid=undeleted", "", "sid=undeleted", ""},
      {"a=1",
       "\xA1\xA1"
       "c=2",
       "c=2; a=1", "c=2"},
  };
  for (const auto& c : cases) {
    Text kept = c.kept;
    Text received = c.received;
    EXPECT_EQ(CookieMerge(kept, received), c.merged) << c.kept << " + " << c.received;
    EXPECT_EQ(kept, c.merged) << "kept variable ends as the merged text";
    EXPECT_EQ(received, c.receivedAfter) << "received variable loses its spaces";
  }
}

TEST(ResponseCookies, TakesNameValueOfEverySetCookieLine) {
  struct {
    const char* headers;
    const char* cookies;
  } cases[] = {
      {"Set-Cookie: a=1; path=/\r\nSet-Cookie: b=2", "a=1; b=2"},
      {"Content-Type: text/html\r\nset-cookie: a=1\r\n", ""},
      {"Content-Type: text/html\r\n", ""},
      {"", ""},
      {"Set-Cookie: sid=x; HttpOnly\r\nX: y\r\nSet-Cookie: t=2\r\n\r\n", "sid=x; t=2"},
      {"Set-Cookie:  spaced=1  ", "spaced=1"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResponseCookies(c.headers), c.cookies) << c.headers;
}

TEST(CookieName, IsTheTrimmedTextBeforeTheFirstEquals) {
  EXPECT_EQ(CookieName(" a =1=2"), "a");
  EXPECT_EQ(CookieName("flag"), "flag");
  EXPECT_EQ(CookieName("=v"), "");
  EXPECT_EQ(CookieName(""), "");
}

TEST(UniqueItems, KeepsFirstOfEachPiece) {
  EXPECT_EQ(UniqueItems("a; b; a; c; b", "; "), "a; b; c");
  EXPECT_EQ(UniqueItems("", "; "), "");
  EXPECT_EQ(UniqueItems("x,x,", ","), "x");
}

// Many cookies merge in time that grows with their number: 200,000 on each
// side would take the better part of an hour if each were compared with all.
TEST(CookieMerge, ManyCookiesKeepOrderAndResults) {
  const int count = 200000;
  Text kept;
  Text received;
  for (int i = 0; i < count; ++i) {
    kept += "k" + std::to_string(i) + "=old; ";
    received += "k" + std::to_string(i + count / 2) + "=new; ";
  }
  received += "k0=deleted";
  Text merged = CookieMerge(kept, received);
  std::vector<Text> entries = Split(merged, "; ");
  ASSERT_EQ(entries.size(), static_cast<std::size_t>(count + count / 2 - 1));
  EXPECT_EQ(entries.front(), "k" + std::to_string(count / 2) + "=new") << "received first, in order";
  EXPECT_EQ(entries[count - 1], "k" + std::to_string(count + count / 2 - 1) + "=new");
  EXPECT_EQ(entries[count], "k1=old") << "then the kept ones not received; k0 was deleted";
  EXPECT_EQ(entries.back(), "k" + std::to_string(count / 2 - 1) + "=old");
}

}  // namespace
}  // namespace lumiq
