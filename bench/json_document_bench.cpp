// The lesson list's reads of a 10,000-lesson answer: our JsonDocument (parse,
// count, 20,000 path reads with the GBK conversions) against nlohmann/json's
// own parse and direct element access on the same text.
#include <chrono>
#include <nlohmann/json.hpp>

#include "bench/BenchStats.h"
#include "json/JsonDocument.h"
#include "text/CharsetConvert.h"

namespace {

constexpr int kLessons = 10000;
constexpr int kRounds = 11;

std::string LessonAnswerUtf8() {
  std::string json = "{\"code\":0,\"data\":{\"total\":10000,\"items\":[";
  for (int i = 0; i < kLessons; ++i) {
    if (i) json += ',';
    json += "{\"id\":" + std::to_string(100000 + i) + ",\"name\":\"\xE7\xAC\xAC" + std::to_string(i + 1) +
            "\xE8\xAF\xBE \xE4\xB8\xAD\xE6\x96\x87\xE8\xAF\xBE\xE7\xA8\x8B Lesson\",\"duration\":" +
            std::to_string(600 + i % 300) + ",\"video_voice_url\":\"https://media.example/l/" +
            std::to_string(i) + "/v.f1020.mp3\",\"cover\":\"https://media.example/c/" + std::to_string(i) +
            ".jpg\"}";
  }
  return json + "]}}";
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::size_t RunOurs(const std::string& gbk) {
  lumiq::JsonDocument document;
  document.Parse(gbk);
  long count = document.CountMembers("data.items");
  std::size_t bytes = 0;
  for (long i = 1; i <= count; ++i) {
    std::string item = "data.items[" + std::to_string(i - 1) + "]";
    bytes += document.GetMemberText(item + ".name").size();
    bytes += document.GetMemberText(item + ".video_voice_url").size();
  }
  return bytes;
}

std::size_t RunPeer(const std::string& utf8) {
  nlohmann::json value = nlohmann::json::parse(utf8);
  const nlohmann::json& items = value["data"]["items"];
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    bytes += items[i]["name"].get<std::string>().size();
    bytes += items[i]["video_voice_url"].get<std::string>().size();
  }
  return bytes;
}

}  // namespace

int main() {
  const std::string utf8 = LessonAnswerUtf8();
  const std::string gbk = lumiq::Utf8ToGbk(utf8);
  std::printf("answer: %d lessons, %zu bytes UTF-8\n", kLessons, utf8.size());
  Timings ours{"JsonDocument (GBK in, GBK out)", {}};
  Timings peer{"nlohmann/json direct access", {}};
  volatile std::size_t sink = 0;
  for (int round = 0; round < kRounds; ++round) {
    // Alternate which side goes first, so neither always runs on a warm cache.
    for (int side = 0; side < 2; ++side) {
      bool oursNow = (side + round) % 2 == 0;
      auto start = std::chrono::steady_clock::now();
      sink = sink + (oursNow ? RunOurs(gbk) : RunPeer(utf8));
      (oursNow ? ours : peer).seconds.push_back(Seconds(start));
    }
  }
  ours.Print();
  peer.Print();
  std::printf("ratio ours/peer (median): %.2f  (goal: at most 2.00)\n", ours.Median() / peer.Median());
  return 0;
}
