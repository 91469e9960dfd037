#pragma once
// Where a course's lessons and its address export go: the course folder
// under the program directory, and each lesson's file in it. Names from the
// site are made safe first, so no title or lesson name can lead a file out of
// its folder or over another.
#include "lessons/LessonRow.h"
#include "text/Text.h"

namespace lumiq {

// The program directory (GBK, no trailing "/") + "/" + the safe course title;
// the program directory itself when the title is empty or nothing of it is left.
Text CourseFolder(const Text& programDirectory, const Text& courseTitle);

// The course folder + "/" + the safe lesson name with its extension; a name
// of which nothing is left is replaced by the lesson's row index.
Text LessonFilePath(const Text& programDirectory, const Text& courseTitle, const LessonRow& lesson,
                    const Text& extension);

// Creates the course folder, one level under the program directory; an
// existing folder, or one that cannot be made, is no error.
void CreateCourseFolder(const Text& programDirectory, const Text& courseTitle);

}  // namespace lumiq
