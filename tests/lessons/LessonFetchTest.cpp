// The lesson list's fetch without widgets, against a local HTTPS site.
#include <gtest/gtest.h>

#include <optional>

#include "lessons/LessonFetch.h"
#include "lessons/ReplaceTexts.h"
#include "net/TlsTrust.h"
#include "tests/support/LessonSite.h"

namespace lumiq {
namespace {

// Each test gets a fresh local lesson site; the suite trusts the test CA first, so HTTPS requests
// to that site verify.
class LessonFetchTest : public ::testing::Test {
 protected:
  // Runs once before the suite's tests, so every fetch below accepts the site's certificate.
  static void SetUpTestSuite() { TrustExtraCertificates(test::TestCa().CertificatePem()); }
  // gtest builds a new fixture for each test, so answers set in one test are never seen by
  // another.
  test::LessonSite site;
};

TEST(SeriesIdFromAddress, TakesTheTextAfterTheLastSlash) {
  EXPECT_EQ(SeriesIdFromAddress("https://www.lumiq.example/l/s/352-733331"), "352-733331");
  EXPECT_EQ(SeriesIdFromAddress("no slash"), "");
  // A trailing slash leaves nothing after the last slash, so the id is empty.
  EXPECT_EQ(SeriesIdFromAddress("https://x/l/s/"), "");
  EXPECT_EQ(LessonApiAddress("https://h", "1-2"), "https://h/api/lesson/series/lessons?series_id=1-2");
  // A trailing slash on the site address is not doubled.
  EXPECT_EQ(LessonApiAddress("https://h/", "1-2"), "https://h/api/lesson/series/lessons?series_id=1-2");
}

TEST(ReplaceTexts, PairsStartCountAndCase) {
  EXPECT_EQ(ReplaceTexts("a/V.F1020.MP3", {{"v.f1020.mp3", "v.f30.mp4"}}), "a/v.f30.mp4");
  // Passing true as the last argument makes the match case-sensitive, so the upper-case text is
  // left as it is.
  EXPECT_EQ(ReplaceTexts("a/V.F1020.MP3", {{"v.f1020.mp3", "x"}}, 1, std::nullopt, true), "a/V.F1020.MP3");
  // Pairs apply in order, each to the result of the one before: a to 1 gives 1bc1bc, then 1b to 2
  // gives 2c2c. The empty search text changes nothing.
  EXPECT_EQ(ReplaceTexts("abcabc", {{"a", "1"}, {"1b", "2"}, {"", "z"}}), "2c2c");
  // Start 2 and count 2 replace only the second and third a.
  EXPECT_EQ(ReplaceTexts("aaaa", {{"a", "b"}}, 2, 2), "abba");
  std::vector<Replacement> six(6, {"a", "aa"});
  // Each pair doubles every a, so five pairs give 2^5 = 32 characters where six would give 64.
  EXPECT_EQ(ReplaceTexts("a", six).size(), 32u) << "only the first five pairs apply";
  // "\xB0\x41" is one character whose trail byte is "A": no match starts inside it.
  EXPECT_EQ(ReplaceTexts("\xB0\x41"
                         "A",
                         {{"a", "z"}}),
            "\xB0\x41"
            "z");
}

TEST(AddressForQuality, RewritesTheRendition) {
  const Text audio = "https://m/1/v.f1020.mp3?t=1";
  // Audio keeps the address as it is; the other qualities swap the rendition file name and keep
  // the query.
  EXPECT_EQ(AddressForQuality(audio, Quality::Audio), audio);
  EXPECT_EQ(AddressForQuality(audio, Quality::StandardDefinition), "https://m/1/v.f20.mp4?t=1");
  EXPECT_EQ(AddressForQuality(audio, Quality::HighDefinition), "https://m/1/v.f30.mp4?t=1");
  // An address without the audio rendition name is returned unchanged.
  EXPECT_EQ(AddressForQuality("https://m/other.mp3", Quality::HighDefinition), "https://m/other.mp3");
}

TEST_F(LessonFetchTest, ListsEveryLessonOfTheAnswer) {
  // The site answers this series with three lessons.
  site.SetAnswer("352-733331", test::LessonSite::LessonsAnswer(3));
  std::vector<ListedLesson> lessons = FetchLessons(site.SiteUrl(), "352-733331");
  ASSERT_EQ(lessons.size(), 3u);
  EXPECT_EQ(lessons[1].name,
            "\xB5\xDA"
            "2\xBF\xCE \xD6\xD0\xCE\xC4");  // "第2课 中文" in GBK
  EXPECT_EQ(lessons[1].voiceAddress, "https://media.example/2/v.f1020.mp3?t=1");
  // Exactly one request was made, carrying the series id that was passed in.
  EXPECT_EQ(site.AskedSeriesIds(), std::vector<std::string>{"352-733331"});
}

TEST_F(LessonFetchTest, BadAnswersListNothing) {
  const std::pair<const char*, std::string> answers[] = {
      {"empty", ""},
      {"not-json", "<html>error</html>"},
      {"no-data", "{\"code\":1}"},
      {"no-items", "{\"data\":{}}"},
      {"items-not-array", "{\"data\":{\"items\":5}}"},
  };
  for (const auto& [id, body] : answers) {
    site.SetAnswer(id, body);
    EXPECT_TRUE(FetchLessons(site.SiteUrl(), id).empty()) << id;
  }
  // An id the site has no answer for, and a port where nothing listens, both list nothing.
  EXPECT_TRUE(FetchLessons(site.SiteUrl(), "unknown-404").empty());
  EXPECT_TRUE(FetchLessons("https://127.0.0.1:1", "x").empty());
}

TEST_F(LessonFetchTest, MissingMembersGiveEmptyCells) {
  // Three items: a name only, an address only, and neither.
  site.SetAnswer("gaps", "{\"data\":{\"items\":[{\"name\":\"only name\"},{\"video_voice_url\":\"u\"},{}]}}");
  std::vector<ListedLesson> lessons = FetchLessons(site.SiteUrl(), "gaps");
  ASSERT_EQ(lessons.size(), 3u);
  EXPECT_EQ(lessons[0].name, "only name");
  EXPECT_EQ(lessons[0].voiceAddress, "");
  EXPECT_EQ(lessons[1].voiceAddress, "u");
  EXPECT_EQ(lessons[2].name, "");
}

// The answer is read as its GBK conversion would be, though only the texts
// read are converted: each row is an answer's bytes and the first lesson's
// name in GBK (bytes from Python's gb18030 codec), or nothing listed.
TEST(ReadLessonAnswer, ReadsTheAnswerAsItsGbkConversion) {
  // Nested in the answer's object: 512 levels in all are read, 513 are not, as a script engine refuses them.
  const std::string deepest = std::string(511, '[') + std::string(511, ']');
  const std::string tooDeep = std::string(512, '[') + std::string(512, ']');
  const struct {
    const char* name;
    std::string body;
    std::optional<std::string> firstName;
  } cases[] = {
      {"plain",
       R"({"data":{"items":[{"name":"\u4e2d)"
       "\xE4\xB8\xAD"
       R"("}]}})",
       "\xD6\xD0\xD6\xD0"},
      {"byte-order mark", "\xEF\xBB\xBF{\"data\":{\"items\":[{\"name\":\"a\"}]}}", "a"},
      {"malformed bytes", "{\"data\":{\"items\":[{\"name\":\"a\xFF\xE4\xB8\"}]}}",
       "a\x84\x31\xA4\x37\x84\x31\xA4\x37"},
      {"emoji", "{\"data\":{\"items\":[{\"name\":\"\xF0\x9F\x98\x80\"}]}}", "\x94\x39\xFC\x36"},
      {"lone surrogate", R"({"data":{"items":[{"name":"a\uD800"}]}})", "a\x84\x31\xA4\x37"},
      {"ends at a NUL", std::string("{\"data\":{\"items\":[{\"name\":\"n\"}]}}\0garbage", 41), "n"},
      {"NUL inside", std::string("{\"data\":{\"items\":[{\"name\":\"n\0\"}]}}", 34), std::nullopt},
      {"deep", "{\"data\":{\"items\":[{\"name\":\"n\"}]},\"x\":" + deepest + "}", "n"},
      {"too deep", "{\"data\":{\"items\":[{\"name\":\"n\"}]},\"x\":" + tooDeep + "}", std::nullopt},
  };
  for (const auto& c : cases) {
    // The raw UTF-8 body goes in unconverted. A NUL after the whole value ends the reading, while
    // a NUL inside a string refuses the answer.
    std::vector<ListedLesson> lessons = ReadLessonAnswer(ToBytes(c.body));
    // No expected name means the whole answer is refused and nothing is listed.
    if (!c.firstName) {
      EXPECT_TRUE(lessons.empty()) << c.name;
      continue;
    }
    ASSERT_EQ(lessons.size(), 1u) << c.name;
    EXPECT_EQ(lessons[0].name, *c.firstName) << c.name;
  }
}

}  // namespace
}  // namespace lumiq
