#pragma once
#include <filesystem>

namespace lumiq {

// The folder downloads and exports go into: the program's own folder, or the
// user's download folder when the program's folder cannot be written (a
// system-wide install).
std::filesystem::path WritableProgramDirectory(const std::filesystem::path& programDirectory);

}  // namespace lumiq
