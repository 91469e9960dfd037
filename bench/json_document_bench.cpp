// The lesson list's JSON work on a 10,000-lesson answer, timed on both sides
// from the same UTF-8 bytes as they arrive from the site to the same list of
// names and addresses in memory:
//   ours: ReadLessonAnswer, as the fetch runs it: the byte-order mark
//         dropped, the UTF-8 checked (malformed bytes read as the GBK
//         conversion reads them), parsed into the JSON document, counted, and
//         20,000 member paths read, each value converted to a GBK text;
//   peer: nlohmann/json's own parse of the UTF-8 bytes and direct element
//         access, the 20,000 texts copied out as UTF-8.
// Every round's output of each side is checked (outside the timer) against
// the lessons the answer was made from.
#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "bench/BenchStats.h"
#include "lessons/LessonFetch.h"
#include "text/CharsetConvert.h"

namespace {

constexpr int kLessons = 10000;

std::string LessonName(int i) {
  return "\xE7\xAC\xAC" + std::to_string(i + 1) +
         "\xE8\xAF\xBE \xE4\xB8\xAD\xE6\x96\x87\xE8\xAF\xBE\xE7\xA8\x8B Lesson";
}

std::string LessonAddress(int i) { return "https://media.example/l/" + std::to_string(i) + "/v.f1020.mp3"; }

std::string LessonAnswerUtf8() {
  std::string json = "{\"code\":0,\"data\":{\"total\":10000,\"items\":[";
  for (int i = 0; i < kLessons; ++i) {
    if (i) json += ',';
    json += "{\"id\":" + std::to_string(100000 + i) + ",\"name\":\"" + LessonName(i) +
            "\",\"duration\":" + std::to_string(600 + i % 300) + ",\"video_voice_url\":\"" +
            LessonAddress(i) + "\",\"cover\":\"https://media.example/c/" + std::to_string(i) + ".jpg\"}";
  }
  return json + "]}}";
}

using Listed = std::vector<std::pair<std::string, std::string>>;

Listed RunPeer(const lumiq::ByteSet& body) {
  nlohmann::json value = nlohmann::json::parse(body.begin(), body.end());
  const nlohmann::json& items = value["data"]["items"];
  Listed lessons;
  lessons.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i)
    lessons.emplace_back(items[i]["name"].get<std::string>(), items[i]["video_voice_url"].get<std::string>());
  return lessons;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void Fail(const char* side, int round, const char* what) {
  std::fprintf(stderr, "round %d: %s gave %s; no figures\n", round, side, what);
  std::exit(1);
}

}  // namespace

// Optional argument: the number of rounds (11), fewer under a profiler.
int main(int argc, char* argv[]) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 11;
  const std::string utf8 = LessonAnswerUtf8();
  const lumiq::ByteSet body = lumiq::ToBytes(utf8);
  // What each side must give, made apart from both.
  Listed expectedUtf8, expectedGbk;
  for (int i = 0; i < kLessons; ++i) {
    expectedUtf8.emplace_back(LessonName(i), LessonAddress(i));
    expectedGbk.emplace_back(lumiq::Utf8ToGbk(LessonName(i)), LessonAddress(i));
  }
  std::printf("answer: %d lessons, %zu bytes UTF-8\n", kLessons, utf8.size());
  Timings ours{"ours: ReadLessonAnswer (GBK out)", {}};
  Timings peer{"nlohmann/json parse + reads", {}};
  for (int round = 0; round < rounds; ++round) {
    // Alternate which side goes first, so neither always runs on a warm cache.
    for (int side = 0; side < 2; ++side) {
      if ((side + round) % 2 == 0) {
        auto start = std::chrono::steady_clock::now();
        std::vector<lumiq::ListedLesson> listed = lumiq::ReadLessonAnswer(body);
        ours.seconds.push_back(Seconds(start));
        if (listed.size() != expectedGbk.size()) Fail("ours", round, "another number of lessons");
        for (std::size_t i = 0; i < listed.size(); ++i) {
          if (listed[i].name != expectedGbk[i].first || listed[i].voiceAddress != expectedGbk[i].second)
            Fail("ours", round, "another text");
        }
      } else {
        auto start = std::chrono::steady_clock::now();
        Listed listed = RunPeer(body);
        peer.seconds.push_back(Seconds(start));
        if (listed != expectedUtf8) Fail("peer", round, "other lessons");
      }
    }
  }
  ours.Print();
  peer.Print();
  std::printf("ratio ours/peer (median): %.2f  (goal: at most 1.50)\n", ours.Median() / peer.Median());
  return 0;
}
