#pragma once
#include <filesystem>

namespace lumiq {

// Where the program keeps the lessons and exports it saves.
enum class SaveFolder {
  kBesideProgram,  // the program's own folder, when it can be written (a program in a folder of its own)
  kUserDownloads,  // always the user's download folder (a program installed among others, as in bin/)
};

// The folder downloads and exports go into: the program's own folder when the
// build keeps them there and the folder can be written; the user's download
// folder otherwise.
std::filesystem::path WritableProgramDirectory(const std::filesystem::path& programDirectory,
                                               SaveFolder saveFolder);

// The user's download folder, made when missing; the home folder when the
// desktop names none.
std::filesystem::path UserDownloadFolder();

}  // namespace lumiq
