/*
 * Downloads the series page, converts its bytes to text and cuts the title out of it between
 * "<title> " and " | "; CourseTitleOf does only the cut.
 */
#include "lessons/CourseTitle.h"

#include "net/WebRequest.h"
#include "text/CharsetConvert.h"
#include "text/TextPieces.h"

namespace lumiq {

Text FetchCourseTitle(std::string_view seriesPageAddress, Cancellation* cancel) {
  WebRequestParams request{Text(seriesPageAddress)};
  request.cancel = cancel;
  ByteSet body = WebRequest(request);
  return CourseTitleOf(ToText(CharsetConvert(body)));
}

Text CourseTitleOf(std::string_view gbkPage) { return TextBetween(gbkPage, "<title> ", " | "); }

}  // namespace lumiq
