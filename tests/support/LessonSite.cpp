#include "tests/support/LessonSite.h"

namespace lumiq::test {

LessonSite::LessonSite() {
  server_.Routes().Get("/api/lesson/series/lessons",
                       [this](const httplib::Request& request, httplib::Response& response) {
                         std::lock_guard guard(lock_);
                         std::string id = request.get_param_value("series_id");
                         asked_.push_back(id);
                         auto answer = answers_.find(id);
                         if (answer == answers_.end()) {
                           response.status = 404;
                           return;
                         }
                         response.set_content(answer->second, "application/json; charset=utf-8");
                       });
}

void LessonSite::SetAnswer(const std::string& seriesId, std::string body) {
  std::lock_guard guard(lock_);
  answers_[seriesId] = std::move(body);
}

std::vector<std::string> LessonSite::AskedSeriesIds() const {
  std::lock_guard guard(lock_);
  return asked_;
}

std::string LessonSite::LessonsAnswer(int count, const std::string& name) {
  std::string json = "{\"code\":0,\"data\":{\"items\":[";
  for (int i = 1; i <= count; ++i) {
    if (i > 1) json += ',';
    json += "{\"id\":" + std::to_string(i) + ",\"name\":\"\xE7\xAC\xAC" + std::to_string(i) +
            "\xE8\xAF\xBE " + name + "\",\"video_voice_url\":\"https://media.example/" + std::to_string(i) +
            "/v.f1020.mp3?t=1\"}";
  }
  return json + "]}}";
}

}  // namespace lumiq::test
