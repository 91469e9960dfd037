/*
 * Decides from the announced and own versions whether start-up goes on, and unmasks the stored
 * notice for the other case.
 */
#include "startup/VersionGate.h"

#include "startup/NoticeCipher.h"
#include "startup/NoticeData.h"
#include "startup/NoticeKey.h"

namespace lumiq {

GateDecision DecideVersion(const Text& latestVersion, const Text& ownVersion) {
  if (latestVersion.empty() || latestVersion == ownVersion) return GateDecision::GoOn;
  return GateDecision::NoticeAndEnd;
}

Text GateNoticeText() { return NoticeDecipher(kNoticeData, kNoticeKey, kNoticeMask); }

}  // namespace lumiq
