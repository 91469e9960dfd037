#pragma once
// The engine's task data: a small byte record about a task, of which item 1
// is the file's total length.
#include <cstdint>

#include "text/Text.h"

namespace lumiq {

ByteSet EncodeTaskData(std::int64_t totalLength, std::int64_t doneLength);

// Item 1: the total length (-1 when unknown); item 2: the length done. -1 for
// empty or unreadable data and for any other item.
std::int64_t GetTaskDataItem(const ByteSet& taskData, int item, int block = 0);

}  // namespace lumiq
