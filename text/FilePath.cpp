/*
 * Turns GBK path texts into UTF-8 filesystem paths before stat calls, and native paths back into
 * GBK texts.
 */
#include "text/FilePath.h"

#include <sys/stat.h>

#include "text/CharsetConvert.h"

namespace lumiq {

std::filesystem::path PathFromText(std::string_view gbkPath) {
  return std::filesystem::path(GbkToUtf8(gbkPath));
}

Text TextFromPath(const std::filesystem::path& path) { return Utf8ToGbk(path.native()); }

bool PathExists(std::string_view gbkPath) {
  struct stat info;
  // lstat makes a dangling symbolic link count as existing; FileSize's stat follows links.
  return lstat(PathFromText(gbkPath).c_str(), &info) == 0;
}

std::int64_t FileSize(std::string_view gbkPath) {
  struct stat info;
  if (stat(PathFromText(gbkPath).c_str(), &info) != 0) return -1;
  return static_cast<std::int64_t>(info.st_size);
}

}  // namespace lumiq
