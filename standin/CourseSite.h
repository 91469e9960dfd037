#pragma once
// A stand-in for the course site, as the tests, the benchmarks and the demo need it: the series
// pages, the lesson API, the lessons' media with ranges, and any fixed file
// (an announcement page, its picture), served through the routes of a
// cpp-httplib server that the caller owns and runs.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace lumiq::standin {

class CourseSite final {
 public:
  // The bytes of lesson n (from 1) in a rendition ("v.f1020.mp3", "v.f20.mp4", "v.f30.mp4").
  using LessonContent = std::function<std::string(int lesson, const std::string& rendition)>;
  static constexpr const char* kRenditions[] = {"v.f1020.mp3", "v.f20.mp4", "v.f30.mp4"};

  // `siteUrl`: the address the server answers on, for the addresses the lesson API gives.
  // The site answers every GET path: routes of the caller's own go in before it is made.
  CourseSite(httplib::Server& routes, std::string siteUrl);
  // Ends the answers still being sent slowly, so that the caller's server can stop at once.
  void EndSlowAnswers() { stopping_ = true; }
  // The caller stops its server before the site goes.
  ~CourseSite();
  CourseSite(const CourseSite&) = delete;
  CourseSite& operator=(const CourseSite&) = delete;

  const std::string& SiteUrl() const { return siteUrl_; }

  // The answer (UTF-8 bytes as the site sends them) for a series id; an
  // unknown id gets a 404 with an empty body.
  void SetAnswer(const std::string& seriesId, std::string body);
  // The series page, titled `title` (UTF-8; empty: a page without a title).
  void SetTitle(const std::string& seriesId, const std::string& title);
  // A whole course: the series page titled `title`, and the lesson API listing
  // `names` (UTF-8), each lesson in the three renditions its address names,
  // served with ranges from /media/<series>/<n>/.
  void AddCourse(const std::string& seriesId, const std::string& title, const std::vector<std::string>& names,
                 const LessonContent& content);
  std::string LessonBytes(const std::string& seriesId, int n, const std::string& rendition) const;
  // Media paths that answer 404 from now on.
  void FailMedia(const std::string& path);
  // A media path served at about this many bytes a second from now on.
  void ThrottleMedia(const std::string& path, std::size_t bytesPerSecond);
  // An outage of the media: from the `mediaRequest`-th media request on (counted
  // from the site's start, that one included), no media request is answered
  // and answers under way send nothing more, for `length`. The requests that
  // came meanwhile are then closed with a 503.
  void OutageFrom(int mediaRequest, std::chrono::milliseconds length);
  // A fixed file at an absolute path, for example the announcement page; an empty content removes it.
  void SetFile(const std::string& path, std::string content, std::string type);

  int MediaRequests() const;
  std::vector<std::string> AskedSeriesIds() const;

  // The lesson API's answer listing `names` (UTF-8) with these audio addresses, in order.
  static std::string LessonsAnswer(const std::vector<std::string>& names,
                                   const std::vector<std::string>& addresses);

 private:
  void ServeMedia(const httplib::Request& request, httplib::Response& response);
  // Holds the calling thread while an outage lasts; false when the site stops meanwhile.
  bool WaitOutOutage() const;

  const std::string siteUrl_;
  mutable std::mutex lock_;
  std::map<std::string, std::string> answers_;
  std::map<std::string, std::string> pages_;
  // Shared, so that an answer still being sent keeps its bytes when the path is failed meanwhile.
  std::map<std::string, std::shared_ptr<const std::string>> media_;
  std::map<std::string, std::size_t> throttled_;
  std::map<std::string, std::pair<std::string, std::string>> files_;
  std::vector<std::string> asked_;
  int mediaRequests_ = 0;
  int outageFrom_ = 0;  // 0: no outage
  std::chrono::milliseconds outageLength_{0};
  std::chrono::steady_clock::time_point outageEnd_{};
  std::atomic<bool> stopping_{false};
};

}  // namespace lumiq::standin
