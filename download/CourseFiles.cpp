/*
 * Turns site titles and lesson names into paths under the program directory, each made safe before
 * use; CreateCourseFolder makes the folder that LessonFilePath's files go into.
 */
#include "download/CourseFiles.h"

#include <filesystem>
#include <system_error>

#include "download/SafeFileName.h"
#include "text/FilePath.h"

namespace lumiq {

Text CourseFolder(const Text& programDirectory, const Text& courseTitle) {
  Text folder = MakeSafeFileName(courseTitle);
  return folder.empty() ? programDirectory : programDirectory + "/" + folder;
}

Text LessonFilePath(const Text& programDirectory, const Text& courseTitle, const LessonRow& lesson,
                    const Text& extension) {
  Text name = MakeSafeFileName(lesson.name);
  if (name.empty()) name = MakeSafeFileName(lesson.index);
  // Cleaned once more with the extension, so a long name is cut before it.
  return CourseFolder(programDirectory, courseTitle) + "/" + MakeSafeFileName(name + extension);
}

void CreateCourseFolder(const Text& programDirectory, const Text& courseTitle) {
  std::error_code ignored;
  // The error_code overload keeps a failure from throwing; only one level is created, so the
  // program directory must already exist.
  std::filesystem::create_directory(PathFromText(CourseFolder(programDirectory, courseTitle)), ignored);
}

}  // namespace lumiq
