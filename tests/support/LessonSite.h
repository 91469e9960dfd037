#pragma once
// The course site as the tests need it: an HTTPS server on 127.0.0.1 that
// answers the lesson API from fixtures and records the series ids asked for.
#include <atomic>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/TlsTestServer.h"

namespace lumiq::test {

class LessonSite final {
 public:
  LessonSite();
  ~LessonSite();

  // The answer (UTF-8 bytes as the site sends them) for a series id; an
  // unknown id gets a 404 with an empty body.
  void SetAnswer(const std::string& seriesId, std::string body);
  std::string SiteUrl() const { return server_.Url(""); }
  std::vector<std::string> AskedSeriesIds() const;

  // The series page, titled `title` (UTF-8; empty: a page without a title).
  void SetTitle(const std::string& seriesId, const std::string& title);
  // A whole course: the series page titled `title` (UTF-8; empty: a page
  // without a title), and the lesson API listing `names` (UTF-8), each lesson
  // in the three renditions its address names, served with ranges from
  // /media/<series>/<n>/. The lesson bytes differ by series, lesson and rendition.
  void AddCourse(const std::string& seriesId, const std::string& title, const std::vector<std::string>& names,
                 std::size_t lessonBytes = 20000);
  // The bytes of lesson n (from 1) in a rendition ("v.f1020.mp3", "v.f20.mp4", "v.f30.mp4").
  std::string LessonBytes(const std::string& seriesId, int n, const std::string& rendition) const;
  // Media paths that answer 404 from now on.
  void FailMedia(const std::string& path);
  // A media path served at about this many bytes a second from now on.
  void ThrottleMedia(const std::string& path, std::size_t bytesPerSecond);
  int MediaRequests() const;

  // An answer with `count` lessons named "第<i>课 <name>" and audio addresses ending in v.f1020.mp3.
  static std::string LessonsAnswer(int count, const std::string& name = "\xE4\xB8\xAD\xE6\x96\x87");

 private:
  mutable std::mutex lock_;
  std::map<std::string, std::string> answers_;
  std::map<std::string, std::string> pages_;
  std::map<std::string, std::string> media_;
  std::map<std::string, std::size_t> throttled_;
  int mediaRequests_ = 0;
  std::atomic<bool> stopping_{false};
  TlsTestServer server_;  // last: it stops before the content its handlers read goes
  std::vector<std::string> asked_;
};

}  // namespace lumiq::test
