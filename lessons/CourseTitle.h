#pragma once
// The course's title, as the series page's HTML title gives it: the name of
// the folder lessons are saved into and of the address export.
#include "net/Cancellation.h"
#include "text/Text.h"

namespace lumiq {

// The text between "<title> " and " | " of the page at `seriesPageAddress`;
// empty when the page cannot be had, the exchange is cancelled, or a marker
// is missing.
Text FetchCourseTitle(std::string_view seriesPageAddress, Cancellation* cancel = nullptr);

// The title cut from a page already converted to GBK.
Text CourseTitleOf(std::string_view gbkPage);

}  // namespace lumiq
