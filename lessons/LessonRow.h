#pragma once
// One row of the lesson list and the quality the radio buttons choose: the
// types the window, the download commands and the export share.
#include "text/Text.h"

namespace lumiq {

enum class Quality { Audio, StandardDefinition, HighDefinition };

struct LessonRow {
  Text index;            // 1-based position in the lesson API's answer, as decimal text
  Text name;             // the lesson's name as the API gives it
  Text downloadStatus;   // empty when listed; written by "download all"
  Text downloadAddress;  // the media address for the quality checked at fetch time
};

}  // namespace lumiq
