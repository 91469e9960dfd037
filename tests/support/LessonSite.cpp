#include "tests/support/LessonSite.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "tests/support/FileServer.h"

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
  server_.Routes().Get(R"(/l/s/([^/]+))",
                       [this](const httplib::Request& request, httplib::Response& response) {
                         std::lock_guard guard(lock_);
                         auto page = pages_.find(request.matches[1]);
                         if (page == pages_.end()) {
                           response.status = 404;
                           return;
                         }
                         response.set_content(page->second, "text/html; charset=utf-8");
                       });
  server_.Routes().Get(R"(/media/.+)", [this](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard guard(lock_);
    ++mediaRequests_;
    auto media = media_.find(request.path);
    if (media == media_.end()) {
      response.status = 404;
      return;
    }
    auto throttled = throttled_.find(request.path);
    if (throttled == throttled_.end()) {
      response.set_content(media->second, "application/octet-stream");  // ranges are answered by the server
      return;
    }
    const std::string* content = &media->second;  // entries are never erased while the site runs
    const std::size_t step = std::max<std::size_t>(1, throttled->second / 20);
    response.set_content_provider(
        content->size(), "application/octet-stream",
        [this, content, step](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          if (stopping_) return false;
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          sink.write(content->data() + offset, std::min(step, length));
          return !stopping_;
        });
  });
}

LessonSite::~LessonSite() { stopping_ = true; }

namespace {

std::string JsonEscaped(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace

void LessonSite::AddCourse(const std::string& seriesId, const std::string& title,
                           const std::vector<std::string>& names, std::size_t lessonBytes) {
  SetTitle(seriesId, title);
  std::string json = "{\"code\":0,\"data\":{\"items\":[";
  std::lock_guard guard(lock_);
  for (std::size_t i = 1; i <= names.size(); ++i) {
    if (i > 1) json += ',';
    const std::string folder = "/media/" + seriesId + "/" + std::to_string(i) + "/";
    json += "{\"id\":" + std::to_string(i) + ",\"name\":\"" + JsonEscaped(names[i - 1]) +
            "\",\"video_voice_url\":\"" + SiteUrl() + folder + "v.f1020.mp3\"}";
    for (const char* rendition : {"v.f1020.mp3", "v.f20.mp4", "v.f30.mp4"}) {
      std::string bytes = PatternContent(lessonBytes + 977 * i + std::string(rendition).size());
      std::string mark = seriesId + "/" + std::to_string(i) + "/" + rendition;
      bytes.replace(0, std::min(mark.size(), bytes.size()), mark.substr(0, bytes.size()));
      media_[folder + rendition] = std::move(bytes);
    }
  }
  answers_[seriesId] = json + "]}}";
}

void LessonSite::SetTitle(const std::string& seriesId, const std::string& title) {
  std::string page = "<html><head><meta charset=\"utf-8\">";
  if (!title.empty()) page += "<title> " + title + " | Lumik\xE8\xAF\xBE\xE5\xA0\x82</title>";
  page += "</head><body>series " + seriesId + "</body></html>";
  std::lock_guard guard(lock_);
  pages_[seriesId] = page;
}

std::string LessonSite::LessonBytes(const std::string& seriesId, int n, const std::string& rendition) const {
  std::lock_guard guard(lock_);
  auto media = media_.find("/media/" + seriesId + "/" + std::to_string(n) + "/" + rendition);
  return media == media_.end() ? std::string() : media->second;
}

void LessonSite::FailMedia(const std::string& path) {
  std::lock_guard guard(lock_);
  media_.erase(path);
}

void LessonSite::ThrottleMedia(const std::string& path, std::size_t bytesPerSecond) {
  std::lock_guard guard(lock_);
  throttled_[path] = bytesPerSecond;
}

int LessonSite::MediaRequests() const {
  std::lock_guard guard(lock_);
  return mediaRequests_;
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
