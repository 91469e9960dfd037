#pragma once
// The address export: every listed lesson's name and media address in one
// text file in the program directory, named after the course and quality.
#include <vector>

#include "lessons/LessonRow.h"
#include "text/Text.h"

namespace lumiq {

// The file's bytes (GBK, lines ending CR LF, no byte-order mark, no final
// line break): the quality's first line, the rows' block without its leading
// and trailing spaces, the closing line. Names and addresses as the site gave them.
ByteSet ExportContent(const std::vector<LessonRow>& rows, Quality quality);

// "[" + course title + the quality's suffix, made safe as one file name; a
// title too long for it is cut so that the suffix stays whole.
Text ExportFileName(const Text& courseTitle, Quality quality);

// Writes the export into the program directory, replacing an earlier one
// whole or not at all; false when it could not be written.
bool ExportAddresses(const Text& programDirectory, const Text& courseTitle,
                     const std::vector<LessonRow>& rows, Quality quality);

}  // namespace lumiq
