// The demo course site: one course of eight lessons, each in the three
// renditions its addresses name, and an announcement that lets the demo
// program start. HTTPS on 127.0.0.1 with the demo tree's own CA.
//   lumiq-demo-site CERT KEY MEDIA_FOLDER PORT [ANNOUNCED_VERSION|--no-announcement]
#include <httplib.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

httplib::SSLServer* running = nullptr;

void Stop(int) {
  if (running) running->stop();
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: lumiq-demo-site CERT KEY MEDIA_FOLDER PORT [VERSION|--no-announcement]\n");
    return 2;
  }
  const std::string media = argv[3];
  const int port = std::atoi(argv[4]);
  const std::string version = argc > 5 ? argv[5] : LUMIQ_DEMO_VERSION;
  const std::string site = "https://127.0.0.1:" + std::to_string(port);

  httplib::SSLServer server(argv[1], argv[2]);
  if (!server.is_valid()) return 1;

  const std::vector<std::string> names = {
      "第1课 认识剪辑软件", "第2课 导入与整理素材", "第3课 剪切/拼接的基本功", "第4课 转场与节奏",
      "第5课 字幕和配乐 🎵", "第6课 调色入门",       "第7课 导出设置",          "第8课 作品点评",
  };
  std::string lessons = "{\"code\":0,\"data\":{\"items\":[";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) lessons += ',';
    lessons += "{\"id\":" + std::to_string(i + 1) + ",\"name\":\"" + names[i] + "\",\"video_voice_url\":\"" +
               site + "/media/" + std::to_string(i + 1) + "/v.f1020.mp3\"}";
  }
  lessons += "]}}";

  server.Get("/l/s/demo-course", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(
        "<html><head><meta charset=\"utf-8\"><title> 演示课程：八节课学会剪辑 | Lumik课堂</title></head>"
        "<body>演示课程</body></html>",
        "text/html; charset=utf-8");
  });
  server.Get("/api/lesson/series/lessons",
             [lessons](const httplib::Request& request, httplib::Response& response) {
               if (request.get_param_value("series_id") != "demo-course") {
                 response.status = 404;
                 return;
               }
               response.set_content(lessons, "application/json; charset=utf-8");
             });
  // Every lesson plays the same three small files, one for each rendition.
  server.Get(R"(/media/[1-8]/(v\.f1020\.mp3|v\.f20\.mp4|v\.f30\.mp4))",
             [media](const httplib::Request& request, httplib::Response& response) {
               std::string content = ReadFile(media + "/" + request.matches[1].str());
               if (content.empty()) {
                 response.status = 404;
                 return;
               }
               response.set_content(content,
                                    request.matches[1].str().ends_with(".mp3") ? "audio/mpeg" : "video/mp4");
             });
  if (version != "--no-announcement") {
    const std::string notice =
        "<html><body><p>公告</p><p>--------</p><p>【最新版本号】" + version +
        "--------</p><p>【更新时间】2026-12-12--------</p><p>【图片地址】" + site +
        "/notice.png--------</p><p>【软件说明】演示站点：八节课，可播放、下载、导出--------</"
        "p><p>【更新地址】" +
        site + "/--------</p><p>【adress】--------</p><p>----------------</p></body></html>";
    server.Get("/notice.html", [notice](const httplib::Request&, httplib::Response& response) {
      response.set_content(notice, "text/html; charset=utf-8");
    });
    server.Get("/notice.png", [media](const httplib::Request&, httplib::Response& response) {
      response.set_content(ReadFile(media + "/notice.png"), "image/png");
    });
  }

  running = &server;
  std::signal(SIGTERM, &Stop);
  std::signal(SIGINT, &Stop);
  std::printf("demo course site on %s/l/s/demo-course\n", site.c_str());
  std::fflush(stdout);
  return server.listen("127.0.0.1", port) ? 0 : 1;
}
