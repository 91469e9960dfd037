#pragma once
// The course site on an HTTPS server of its own on 127.0.0.1, certified by
// the tests' CA, with lesson media made of a recognisable pattern.
#include <cstddef>
#include <string>
#include <vector>

#include "standin/CourseSite.h"
#include "tests/support/TlsTestServer.h"

namespace lumiq::test {

class LessonSite final {
 public:
  LessonSite();
  ~LessonSite();

  std::string SiteUrl() const { return server_.Url(""); }

  void SetAnswer(const std::string& seriesId, std::string body) {
    site_.SetAnswer(seriesId, std::move(body));
  }
  std::vector<std::string> AskedSeriesIds() const { return site_.AskedSeriesIds(); }
  void SetTitle(const std::string& seriesId, const std::string& title) { site_.SetTitle(seriesId, title); }
  // A whole course whose lesson bytes differ by series, lesson and rendition.
  void AddCourse(const std::string& seriesId, const std::string& title, const std::vector<std::string>& names,
                 std::size_t lessonBytes = 20000);
  std::string LessonBytes(const std::string& seriesId, int n, const std::string& rendition) const {
    return site_.LessonBytes(seriesId, n, rendition);
  }
  void FailMedia(const std::string& path) { site_.FailMedia(path); }
  void ThrottleMedia(const std::string& path, std::size_t bytesPerSecond) {
    site_.ThrottleMedia(path, bytesPerSecond);
  }
  int MediaRequests() const { return site_.MediaRequests(); }

  // An answer with `count` lessons named "第<i>课 <name>" and audio addresses ending in v.f1020.mp3.
  static std::string LessonsAnswer(int count, const std::string& name = "\xE4\xB8\xAD\xE6\x96\x87");

 private:
  TlsTestServer server_;
  standin::CourseSite site_;
};

}  // namespace lumiq::test
