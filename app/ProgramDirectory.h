#pragma once
#include <filesystem>

namespace lumiq {

// Where the program keeps the lessons and exports it saves.
enum class SaveFolder {
  kBesideProgram,  // the program's own folder while it runs from its build tree, if writable
  kUserDownloads,  // always the user's download folder (a system install: the package)
};

// The file the build puts beside the program in its build tree and never
// installs: an installed copy of the same build saves in the download folder.
inline constexpr char kBuildTreeMarker[] = "lumiq.build-tree";

// The folder downloads and exports go into: the program's own folder when the
// build keeps them there, the program runs from its build tree and the folder
// can be written; the user's download folder otherwise.
std::filesystem::path WritableProgramDirectory(const std::filesystem::path& programDirectory,
                                               SaveFolder saveFolder);

// The user's download folder (the desktop's, when it names an absolute one;
// else "Downloads" in the home folder), made when missing; the home folder
// when that cannot be made or written.
std::filesystem::path UserDownloadFolder();

}  // namespace lumiq
