// The demo course site: one course of eight lessons, each in the three
// renditions its addresses name, each lesson's media its own, and an
// announcement that lets the demo program start. HTTPS on 127.0.0.1 with the
// demo tree's own CA. Every request is logged on standard output as
// "<method> <path> <status>".
//   lumiq-demo-site CERT KEY MEDIA_FOLDER PORT [--version V] [--no-announcement] [--slow BYTES_PER_SECOND]
//                   [--outage FROM_MEDIA_REQUEST SECONDS]
// An outage: from the media request of that number on, the media go unanswered
// for that many seconds (answers under way stall too), as when the site is unreachable.
#include <httplib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "demo/LessonMedia.h"
#include "standin/CourseSite.h"

namespace {

struct Options {
  std::string certificate, key, media;
  int port = 0;
  std::string version = LUMIQ_DEMO_VERSION;  // the demo program's own: the gate lets it start
  bool announcement = true;
  std::size_t bytesPerSecond = 0;  // 0: media at full speed
  int outageFrom = 0;              // 0: no outage
  int outageSeconds = 0;
};

bool ReadOptions(int argc, char* argv[], Options& options) {
  if (argc < 5) return false;
  options.certificate = argv[1];
  options.key = argv[2];
  options.media = argv[3];
  options.port = std::atoi(argv[4]);
  for (int i = 5; i < argc; ++i) {
    const std::string option = argv[i];
    const bool hasValue = i + 1 < argc;
    if (option == "--no-announcement") {
      options.announcement = false;
    } else if (option == "--version" && hasValue) {
      options.version = argv[++i];
    } else if (option == "--slow" && hasValue) {
      options.bytesPerSecond = std::strtoul(argv[++i], nullptr, 10);
    } else if (option == "--outage" && i + 2 < argc) {
      options.outageFrom = std::atoi(argv[++i]);
      options.outageSeconds = std::atoi(argv[++i]);
    } else {
      return false;
    }
  }
  return options.port > 0;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Announcement(const std::string& site, const std::string& version) {
  return "<html><body><p>公告</p><p>--------</p><p>【最新版本号】" + version +
         "--------</p><p>【更新时间】2026-12-12--------</p><p>【图片地址】" + site +
         "/notice.png--------</p><p>【软件说明】演示站点：八节课，可播放、下载、导出--------</"
         "p><p>【更新地址】" +
         site + "/--------</p><p>【adress】--------</p><p>----------------</p></body></html>";
}

httplib::SSLServer* runningServer = nullptr;
lumiq::standin::CourseSite* runningCourse = nullptr;

void Stop(int) {
  runningCourse->EndSlowAnswers();  // the server waits for its answers to end
  runningServer->stop();
}

}  // namespace

int main(int argc, char* argv[]) {
  Options options;
  if (!ReadOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: lumiq-demo-site CERT KEY MEDIA_FOLDER PORT [--version V] [--no-announcement] "
                 "[--slow BYTES_PER_SECOND] [--outage FROM_MEDIA_REQUEST SECONDS]\n");
    return 2;
  }
  const std::string site = "https://127.0.0.1:" + std::to_string(options.port);
  httplib::SSLServer server(options.certificate.c_str(), options.key.c_str());
  if (!server.is_valid()) return 1;
  server.set_tcp_nodelay(true);  // as a production server: no 40 ms wait on a delayed acknowledgement
  server.set_logger([](const httplib::Request& request, const httplib::Response& response) {
    std::printf("%s %s %d\n", request.method.c_str(), request.path.c_str(), response.status);
    std::fflush(stdout);
  });

  lumiq::standin::CourseSite course(server, site);
  const std::vector<std::string> names = {
      "第1课 认识剪辑软件", "第2课 导入与整理素材", "第3课 剪切/拼接的基本功", "第4课 转场与节奏",
      "第5课 字幕和配乐 🎵", "第6课 调色入门",       "第7课 导出设置",          "第8课 作品点评",
  };
  // Every lesson plays the same three small files, one for each rendition, read
  // once; each lesson's copy carries its own mark, so no two lessons are alike.
  std::map<std::string, std::string> renditions;
  for (const char* rendition : lumiq::standin::CourseSite::kRenditions)
    renditions[rendition] = ReadFile(options.media + "/" + rendition);
  course.AddCourse("demo-course", "演示课程：八节课学会剪辑", names,
                   [&](int lesson, const std::string& rendition) {
                     return lumiq::demo::LessonMedia(renditions[rendition], rendition, lesson);
                   });
  if (options.bytesPerSecond > 0) {
    for (std::size_t lesson = 1; lesson <= names.size(); ++lesson) {
      for (const char* rendition : lumiq::standin::CourseSite::kRenditions)
        course.ThrottleMedia("/media/demo-course/" + std::to_string(lesson) + "/" + rendition,
                             options.bytesPerSecond);
    }
  }
  if (options.outageFrom > 0)
    course.OutageFrom(options.outageFrom, std::chrono::seconds(options.outageSeconds));
  if (options.announcement) {
    course.SetFile("/notice.html", Announcement(site, options.version), "text/html; charset=utf-8");
    course.SetFile("/notice.png", ReadFile(options.media + "/notice.png"), "image/png");
  }

  runningServer = &server;
  runningCourse = &course;
  std::signal(SIGTERM, &Stop);
  std::signal(SIGINT, &Stop);
  std::printf("demo course site on %s/l/s/demo-course\n", site.c_str());
  std::fflush(stdout);
  return server.listen("127.0.0.1", options.port) ? 0 : 1;
}
