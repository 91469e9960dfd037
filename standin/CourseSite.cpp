#include "standin/CourseSite.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace lumiq::standin {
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

CourseSite::CourseSite(httplib::Server& routes, std::string siteUrl) : siteUrl_(std::move(siteUrl)) {
  routes.Get("/api/lesson/series/lessons",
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
  routes.Get(R"(/l/s/([^/]+))", [this](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard guard(lock_);
    auto page = pages_.find(request.matches[1]);
    if (page == pages_.end()) {
      response.status = 404;
      return;
    }
    response.set_content(page->second, "text/html; charset=utf-8");
  });
  routes.Get(R"(/media/.+)", [this](const httplib::Request& request, httplib::Response& response) {
    ServeMedia(request, response);
  });
  // Added last: httplib tries GET routes in the order they were added, and this pattern matches
  // every path.
  routes.Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard guard(lock_);
    auto file = files_.find(request.path);
    if (file == files_.end()) {
      response.status = 404;
      return;
    }
    response.set_content(file->second.first, file->second.second);
  });
}

CourseSite::~CourseSite() { EndSlowAnswers(); }

// Polls every 50 ms, locking only to read outageEnd_; before any outage starts, outageEnd_ is the
// clock's epoch, so it returns true at once.
bool CourseSite::WaitOutOutage() const {
  for (;;) {
    if (stopping_) return false;
    {
      std::lock_guard guard(lock_);
      if (std::chrono::steady_clock::now() >= outageEnd_) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

void CourseSite::OutageFrom(int mediaRequest, std::chrono::milliseconds length) {
  std::lock_guard guard(lock_);
  outageFrom_ = mediaRequest;
  outageLength_ = length;
}

void CourseSite::ServeMedia(const httplib::Request& request, httplib::Response& response) {
  std::unique_lock guard(lock_);
  // Every media request is counted, whether it fails or not; the one whose number equals
  // outageFrom_ opens the outage, so with 3 the third request sets the end to now plus the length.
  // As counting starts at 1, an outageFrom_ of 0 never matches.
  if (++mediaRequests_ == outageFrom_) outageEnd_ = std::chrono::steady_clock::now() + outageLength_;
  if (std::chrono::steady_clock::now() < outageEnd_) {
    // Unlocked before waiting so that other requests run meanwhile; this request gets a 503
    // whether the outage ends or the site stops.
    guard.unlock();
    WaitOutOutage();
    response.status = 503;
    return;
  }
  auto media = media_.find(request.path);
  if (media == media_.end()) {
    response.status = 404;
    return;
  }
  auto throttled = throttled_.find(request.path);
  if (throttled == throttled_.end()) {
    response.set_content(*media->second, "application/octet-stream");  // ranges are answered by the server
    return;
  }
  std::shared_ptr<const std::string> content = media->second;  // read after the lock is gone
  // About twenty steps a second, each a twentieth of the rate and sent after a 50 ms pause: 40000
  // bytes a second gives 2000-byte steps. The max keeps rates below 20 from giving empty steps.
  const std::size_t step = std::max<std::size_t>(1, throttled->second / 20);
  response.set_content_provider(
      content->size(), "application/octet-stream",
      [this, content, step](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
        // False ends the answer, which happens when the site stops during an outage or after a
        // step.
        if (!WaitOutOutage()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        sink.write(content->data() + offset, std::min(step, length));
        return !stopping_;
      });
}

std::string CourseSite::LessonsAnswer(const std::vector<std::string>& names,
                                      const std::vector<std::string>& addresses) {
  std::string json = "{\"code\":0,\"data\":{\"items\":[";
  // Entries for the shorter of the two lists only; ids run from 1.
  for (std::size_t i = 0; i < names.size() && i < addresses.size(); ++i) {
    if (i > 0) json += ',';
    json += "{\"id\":" + std::to_string(i + 1) + ",\"name\":\"" + JsonEscaped(names[i]) +
            "\",\"video_voice_url\":\"" + JsonEscaped(addresses[i]) + "\"}";
  }
  return json + "]}}";
}

void CourseSite::AddCourse(const std::string& seriesId, const std::string& title,
                           const std::vector<std::string>& names, const LessonContent& content) {
  // Before the guard: SetTitle locks on its own, and one thread cannot lock a std::mutex twice.
  SetTitle(seriesId, title);
  std::vector<std::string> addresses;
  std::lock_guard guard(lock_);
  // Lessons count from 1, and the address listed for each is its first rendition.
  for (std::size_t i = 1; i <= names.size(); ++i) {
    const std::string folder = "/media/" + seriesId + "/" + std::to_string(i) + "/";
    addresses.push_back(siteUrl_ + folder + kRenditions[0]);
    for (const char* rendition : kRenditions)
      media_[folder + rendition] =
          std::make_shared<const std::string>(content(static_cast<int>(i), rendition));
  }
  answers_[seriesId] = LessonsAnswer(names, addresses);
}

void CourseSite::SetTitle(const std::string& seriesId, const std::string& title) {
  std::string page = "<html><head><meta charset=\"utf-8\">";
  if (!title.empty()) page += "<title> " + title + " | Lumik\xE8\xAF\xBE\xE5\xA0\x82</title>";
  page += "</head><body>series " + seriesId + "</body></html>";
  std::lock_guard guard(lock_);
  pages_[seriesId] = page;
}

std::string CourseSite::LessonBytes(const std::string& seriesId, int n, const std::string& rendition) const {
  std::lock_guard guard(lock_);
  auto media = media_.find("/media/" + seriesId + "/" + std::to_string(n) + "/" + rendition);
  // An unknown or failed path gives empty bytes.
  return media == media_.end() ? std::string() : *media->second;
}

void CourseSite::FailMedia(const std::string& path) {
  std::lock_guard guard(lock_);
  media_.erase(path);
}

void CourseSite::ThrottleMedia(const std::string& path, std::size_t bytesPerSecond) {
  std::lock_guard guard(lock_);
  throttled_[path] = bytesPerSecond;
}

void CourseSite::SetFile(const std::string& path, std::string content, std::string type) {
  std::lock_guard guard(lock_);
  if (content.empty())
    files_.erase(path);
  else
    files_[path] = {std::move(content), std::move(type)};
}

int CourseSite::MediaRequests() const {
  std::lock_guard guard(lock_);
  return mediaRequests_;
}

void CourseSite::SetAnswer(const std::string& seriesId, std::string body) {
  std::lock_guard guard(lock_);
  answers_[seriesId] = std::move(body);
}

std::vector<std::string> CourseSite::AskedSeriesIds() const {
  std::lock_guard guard(lock_);
  return asked_;
}

}  // namespace lumiq::standin
