#pragma once
// RAII over one iconv conversion descriptor.
#include <iconv.h>

#include <bit>
#include <cstddef>
#include <memory>

namespace lumiq {

// Unicode code points in the machine's byte order, as char32_t holds them.
inline constexpr const char* kIconvUtf32 =
    std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE";

class Iconv final {
 public:
  enum class Stop { Done, InvalidInput, IncompleteInput, OutputFull };

  Iconv(const char* toCharset, const char* fromCharset);
  ~Iconv();
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  // A descriptor kept for this thread, reset to its initial state: opening
  // one costs far more than a short conversion.
  static std::shared_ptr<Iconv> Cached(const char* toCharset, const char* fromCharset);

  bool Valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }

  // Converts from `in` into `out`, advancing both, until the input ends or a
  // stop condition is met.
  Stop Convert(const char*& in, std::size_t& inLeft, char*& out, std::size_t& outLeft);
  // Writes what a stateful encoding needs to return to its initial state.
  Stop Flush(char*& out, std::size_t& outLeft);
  void Reset();

 private:
  iconv_t handle_;
};

}  // namespace lumiq
