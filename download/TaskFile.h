#pragma once
// The file a task writes: created exclusively, written at any offset, and at
// the end renamed without ever replacing a file that stands there.
#include <cstdint>
#include <filesystem>

#include "text/FilePath.h"

namespace lumiq {

class TaskFile final {
 public:
  TaskFile() = default;
  ~TaskFile();
  TaskFile(const TaskFile&) = delete;
  TaskFile& operator=(const TaskFile&) = delete;

  // Creates the file; false when it exists already or cannot be made.
  bool CreateExclusive(std::string_view gbkPath);
  bool WriteAt(std::int64_t offset, const char* data, std::size_t size);
  bool Truncate();
  // Flushes the file to its disk and closes it; false when either fails, as
  // a late write error of a network or user-space file system shows.
  bool SyncAndClose();
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  // The errno of the last call that failed (ENOSPC, EROFS, EACCES…); 0 when none did.
  int LastError() const { return error_; }

 private:
  bool Failed();  // keeps errno; false

  int fd_ = -1;
  int error_ = 0;
};

// Renames `from` to `to` only if nothing stands at `to`; false otherwise.
// Where the file system has no such rename, a hard link does the same; where
// it has no hard links either, the check and the rename are two steps.
bool RenameNoReplace(std::string_view gbkFrom, std::string_view gbkTo);

}  // namespace lumiq
