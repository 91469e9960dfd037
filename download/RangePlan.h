#pragma once
// Which byte ranges of a file are done and which remain: the bookkeeping of a
// task's parallel connections, kept apart from any socket.
#include <cstdint>
#include <optional>
#include <vector>

namespace lumiq {

class RangePlan final {
 public:
  struct Range {
    std::int64_t begin = 0;
    std::int64_t end = -1;  // exclusive; -1 while the length is unknown
    std::int64_t next = 0;  // the first byte not yet written
    bool Complete() const { return end >= 0 && next >= end; }
    std::int64_t Remaining() const { return end < 0 ? -1 : end - next; }
  };

  // One open range from byte 0.
  RangePlan();

  // Splits the file of `total` bytes into at most `parts` ranges of at least
  // `minimumPart` bytes each. Only while nothing has been written.
  void Split(std::int64_t total, int parts, std::int64_t minimumPart);
  void SetTotal(std::int64_t total);  // closes the open range of an unsplit plan
  // Back to one range from byte 0, as when a server ignores a resume.
  void Restart(std::int64_t total);

  // Records `bytes` written at the range's next position; how many of them the range wanted.
  std::int64_t Advance(std::size_t range, std::int64_t bytes);

  const std::vector<Range>& Ranges() const { return ranges_; }
  std::int64_t Total() const { return total_; }
  std::int64_t Done() const;
  bool AllComplete() const;

 private:
  std::vector<Range> ranges_;
  std::int64_t total_ = -1;
};

}  // namespace lumiq
