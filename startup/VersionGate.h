#pragma once
// The version gate's decision and notice, without widgets: the window asks
// the question and ends the program.
#include "text/Text.h"

namespace lumiq {

enum class GateDecision { GoOn, NoticeAndEnd };

// Byte for byte: exact, case-sensitive, no trimming, no shortening. An empty
// announced version is unknown (announcement unreadable, offline), not
// different: start-up goes on.
GateDecision DecideVersion(const Text& latestVersion, const Text& ownVersion);

// The notice, unmasked from the data stored at build time.
Text GateNoticeText();

}  // namespace lumiq
