#pragma once
// The course site as the tests need it: an HTTPS server on 127.0.0.1 that
// answers the lesson API from fixtures and records the series ids asked for.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/TlsTestServer.h"

namespace lumiq::test {

class LessonSite final {
 public:
  LessonSite();

  // The answer (UTF-8 bytes as the site sends them) for a series id; an
  // unknown id gets a 404 with an empty body.
  void SetAnswer(const std::string& seriesId, std::string body);
  std::string SiteUrl() const { return server_.Url(""); }
  std::vector<std::string> AskedSeriesIds() const;

  // An answer with `count` lessons named "第<i>课 <name>" and audio addresses ending in v.f1020.mp3.
  static std::string LessonsAnswer(int count, const std::string& name = "\xE4\xB8\xAD\xE6\x96\x87");

 private:
  TlsTestServer server_;
  mutable std::mutex lock_;
  std::map<std::string, std::string> answers_;
  std::vector<std::string> asked_;
};

}  // namespace lumiq::test
