#pragma once
// The name a task's file is written under: the path asked for, or, when a
// file stands there, what the caller answers (another path, a numbered name,
// or nothing); created exclusively with ";" added, never over another file.
#include <cstdint>
#include <functional>
#include <optional>

#include "download/TaskFile.h"
#include "text/Text.h"

namespace lumiq {

// Asked about a final path that is taken (as a file or a partial file) and
// the size standing there: nullopt gives up; an empty text takes the first
// free numbered name; another path is tried instead.
using TakenNameAnswer = std::function<std::optional<Text>(const Text& taken, std::int64_t existingSize)>;

enum class ClaimResult { Claimed, NoName, FolderRefuses };

// `claimed` is the final path; the file is `claimed` + ";".
ClaimResult ClaimPartialFile(TaskFile& file, Text target, const TakenNameAnswer& answer, Text& claimed);

}  // namespace lumiq
