#include "demo/LessonMedia.h"

#include <cstdint>

namespace lumiq::demo {
namespace {

std::string Mp4FreeBox(const std::string& payload) {
  const auto size = static_cast<std::uint32_t>(8 + payload.size());
  std::string box;
  for (int shift = 24; shift >= 0; shift -= 8) box += static_cast<char>((size >> shift) & 0xFF);
  return box + "free" + payload;
}

// "TAG", then title, artist and album of 30 bytes each, the year (4), a comment (30), the genre (1).
std::string Id3v1Tag(const std::string& title) {
  std::string tag = "TAG" + title.substr(0, 30);
  tag.resize(3 + 30 + 30 + 30 + 4 + 30, '\0');
  return tag + static_cast<char>(0xFF);  // no genre
}

}  // namespace

std::string LessonMedia(const std::string& media, const std::string& rendition, int lesson) {
  const std::string mark = "Lumiq demo lesson " + std::to_string(lesson) + " " + rendition;
  if (rendition.ends_with(".mp4")) return media + Mp4FreeBox(mark);
  if (rendition.ends_with(".mp3")) return media + Id3v1Tag(mark);
  return media + mark;
}

}  // namespace lumiq::demo
