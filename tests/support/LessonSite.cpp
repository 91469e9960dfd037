#include "tests/support/LessonSite.h"

#include <algorithm>

#include "tests/support/FileServer.h"

namespace lumiq::test {

// server_ is declared before site_, so its routes and address exist when the site is built.
LessonSite::LessonSite() : site_(server_.Routes(), server_.Url("")) {}

// The server stops first: no handler runs once the site's content goes.
LessonSite::~LessonSite() {
  site_.EndSlowAnswers();
  server_.Stop();
}

void LessonSite::AddCourse(const std::string& seriesId, const std::string& title,
                           const std::vector<std::string>& names, std::size_t lessonBytes) {
  site_.AddCourse(seriesId, title, names, [&](int lesson, const std::string& rendition) {
    // Sizes differ by 977 bytes per lesson number and by the rendition name's length, so no two
    // lessons share a length.
    std::string bytes =
        PatternContent(lessonBytes + 977 * static_cast<std::size_t>(lesson) + rendition.size());
    std::string mark = seriesId + "/" + std::to_string(lesson) + "/" + rendition;
    // The start is overwritten with a mark such as "s1/2/hd", cut short if the content is shorter
    // than the mark.
    bytes.replace(0, std::min(mark.size(), bytes.size()), mark.substr(0, bytes.size()));
    return bytes;
  });
}

std::string LessonSite::LessonsAnswer(int count, const std::string& name) {
  std::vector<std::string> names;
  std::vector<std::string> addresses;
  for (int i = 1; i <= count; ++i) {
    names.push_back("\xE7\xAC\xAC" + std::to_string(i) + "\xE8\xAF\xBE " + name);
    // Each address differs only by its lesson number and always ends in v.f1020.mp3 with a query.
    addresses.push_back("https://media.example/" + std::to_string(i) + "/v.f1020.mp3?t=1");
  }
  return standin::CourseSite::LessonsAnswer(names, addresses);
}

}  // namespace lumiq::test
