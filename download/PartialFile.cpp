#include "download/PartialFile.h"

#include <algorithm>

#include "download/SafeFileName.h"
#include "text/FilePath.h"

namespace lumiq {
namespace {

bool Free(const Text& path) { return !PathExists(path) && !PathExists(path + ";"); }

// The final path to try: `target` while free, else what the answer makes of it.
std::optional<Text> ChooseFinalPath(Text target, const TakenNameAnswer& answer) {
  for (int asked = 0; asked <= kMaxNumberedName; ++asked) {
    if (Free(target)) return target;
    std::optional<Text> next = answer(target, std::max(FileSize(target), FileSize(target + ";")));
    if (!next) return std::nullopt;
    if (next->empty()) {
      Text numbered = FirstNumberedName(target, Free);
      return numbered.empty() ? std::nullopt : std::optional<Text>(numbered);
    }
    target = *next;
  }
  return std::nullopt;
}

}  // namespace

ClaimResult ClaimPartialFile(TaskFile& file, Text target, const TakenNameAnswer& answer, Text& claimed) {
  // Another download may claim the same name between the check and the
  // creation: the name is chosen again, a bounded number of times.
  for (int attempt = 0; attempt <= kMaxNumberedName; ++attempt) {
    std::optional<Text> finalPath = ChooseFinalPath(target, answer);
    if (!finalPath) return ClaimResult::NoName;
    if (file.CreateExclusive(*finalPath + ";")) {
      claimed = *finalPath;
      return ClaimResult::Claimed;
    }
    if (!PathExists(*finalPath + ";")) return ClaimResult::FolderRefuses;  // not a race: the folder refuses
  }
  return ClaimResult::NoName;
}

}  // namespace lumiq
