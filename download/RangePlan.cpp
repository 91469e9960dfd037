/*
 * Keeps one Range per connection: Split or Restart lays out the ranges, Advance moves a range's
 * next position as bytes arrive, and Done and AllComplete add them up.
 */
#include "download/RangePlan.h"

#include <algorithm>

namespace lumiq {

RangePlan::RangePlan() { ranges_.push_back({}); }

void RangePlan::Split(std::int64_t total, int parts, std::int64_t minimumPart) {
  total_ = total;
  ranges_.clear();
  // At least one range, and no more than parts or total/minimumPart; e.g. total 1000, parts 4,
  // minimum 300 gives 3 ranges of 333, the last ending at 1000.
  std::int64_t count = std::max<std::int64_t>(
      1, std::min<std::int64_t>(parts, total / std::max<std::int64_t>(1, minimumPart)));
  std::int64_t size = total / count;
  for (std::int64_t i = 0; i < count; ++i) {
    std::int64_t begin = i * size;
    std::int64_t end = i + 1 == count ? total : begin + size;
    ranges_.push_back({begin, end, begin});
  }
}

void RangePlan::SetTotal(std::int64_t total) {
  total_ = total;
  if (ranges_.size() == 1 && ranges_[0].end < 0) ranges_[0].end = total;
}

void RangePlan::Restart(std::int64_t total) {
  ranges_.assign(1, Range{0, total, 0});
  total_ = total;
}

std::int64_t RangePlan::Advance(std::size_t range, std::int64_t bytes) {
  Range& r = ranges_[range];
  // Bytes past the range's end are not counted: next 990, end 1000, 64 bytes gives 10.
  std::int64_t wanted = r.end < 0 ? bytes : std::min(bytes, r.end - r.next);
  r.next += wanted;
  return wanted;
}

std::int64_t RangePlan::Done() const {
  std::int64_t done = 0;
  for (const Range& r : ranges_) done += r.next - r.begin;
  return done;
}

bool RangePlan::AllComplete() const {
  return std::all_of(ranges_.begin(), ranges_.end(), [](const Range& r) { return r.Complete(); });
}

}  // namespace lumiq
