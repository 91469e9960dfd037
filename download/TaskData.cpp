/*
 * Packs a task's total and done lengths into a 24-byte record: the 8-byte tag kMagic, then each
 * length as 8 bytes, least significant first. GetTaskDataItem reads a length back only from a
 * record of exactly that shape.
 */
#include "download/TaskData.h"

#include <cstring>

namespace lumiq {
namespace {

constexpr char kMagic[8] = {'L', 'M', 'Q', 'T', 'A', 'S', 'K', '1'};

void PutInt64(ByteSet& out, std::int64_t value) {
  for (int i = 0; i < 8; ++i)
    out.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i)));
}

std::int64_t GetInt64(const ByteSet& data, std::size_t at) {
  std::uint64_t value = 0;
  // Byte at+7 is read first, so after the shifts byte at ends up lowest, mirroring PutInt64.
  for (int i = 7; i >= 0; --i) value = (value << 8) | data[at + static_cast<std::size_t>(i)];
  return static_cast<std::int64_t>(value);
}

}  // namespace

ByteSet EncodeTaskData(std::int64_t totalLength, std::int64_t doneLength) {
  ByteSet data(kMagic, kMagic + sizeof kMagic);
  PutInt64(data, totalLength);
  PutInt64(data, doneLength);
  return data;
}

std::int64_t GetTaskDataItem(const ByteSet& taskData, int item, int block) {
  if (block != 0 || taskData.size() != 24 || std::memcmp(taskData.data(), kMagic, sizeof kMagic) != 0)
    return -1;
  if (item == 1) return GetInt64(taskData, 8);
  if (item == 2) return GetInt64(taskData, 16);
  return -1;
}

}  // namespace lumiq
