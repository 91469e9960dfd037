#pragma once
// The program file's version resource: a section of our own in the ELF file
// (".lumiq_version") with a translation table and string tables, of which
// the gate reads "FileVersion". The routines read it from any file.
#include "text/Text.h"

namespace lumiq {

// The resource's bytes for one FileVersion, in the layout ReadFileVersion reads:
// "LMQVER1\0", the translations (count, then 4 bytes each: language and code
// page, little-endian), the string tables (count, then each: its 8-digit
// name, NUL, the pair count, then key NUL value NUL for each pair); counts
// are 32-bit little-endian.
ByteSet MakeVersionResource(const Text& fileVersion, std::uint16_t language = 0x0804,
                            std::uint16_t codePage = 0x04B0);

// The "FileVersion" of the first translation's string table, or empty text;
// `errorText` (GBK) is written only when the resource cannot be read.
Text ReadFileVersion(const Text& path, Text* errorText);

// A full path: on this platform one that starts with "/"; a path written with
// a drive letter ("C:\...", "C:/...") counts as the Windows rule has it.
bool IsFullPath(const Text& path, bool rejectDriveRoot = false);

// The version of `fileName` (empty: the program's own file), shortened to
// its first two parts when it has four and `shorten` is true.
Text OwnFileVersion(const Text& fileName, Text* errorText, bool shorten = true);

}  // namespace lumiq
