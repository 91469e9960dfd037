#include "lessons/QualityTable.h"

#include <array>

#include "text/CharsetConvert.h"

namespace lumiq {
namespace {

// The high-definition export's first line has no closing bracket: files
// exported before read that way, and readers of them may rely on it.
std::array<QualityTraits, 3> BuildTable() {
  return {{
      {Quality::Audio, Text(kAudioRendition), ".mp3", Utf8ToGbk("]【音频】.txt"),
       Utf8ToGbk("【Brevant·每日分享】\r\n")},
      {Quality::StandardDefinition, "v.f20.mp4", ".mp4", Utf8ToGbk("]【普清】.txt"),
       Utf8ToGbk("【Brevant·每日分享】\r\n")},
      {Quality::HighDefinition, "v.f30.mp4", ".mp4", Utf8ToGbk("]【高清】.txt"),
       Utf8ToGbk("【Brevant·每日分享\r\n")},
  }};
}

}  // namespace

const QualityTraits& TraitsOf(Quality quality) {
  static const std::array<QualityTraits, 3> table = BuildTable();
  for (const QualityTraits& traits : table) {
    if (traits.quality == quality) return traits;
  }
  return table[1];
}

}  // namespace lumiq
