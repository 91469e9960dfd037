#pragma once
// GBK texts at the file system: a name or path made of texts becomes a
// file-system path (UTF-8 on this platform) and back. Every folder that
// touches files crosses here, so no text ever reaches the disk unconverted.
#include <cstdint>
#include <filesystem>

#include "text/Text.h"

namespace lumiq {

std::filesystem::path PathFromText(std::string_view gbkPath);
Text TextFromPath(const std::filesystem::path& path);

// Without following a final symbolic link.
bool PathExists(std::string_view gbkPath);
std::int64_t FileSize(std::string_view gbkPath);  // -1 when there is no such file

}  // namespace lumiq
