#pragma once
// RAII over one iconv conversion descriptor.
#include <iconv.h>

#include <bit>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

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

  // One character at a time, each from the initial state. DecodeOne reads the
  // first character of `bytes` into `c` and returns the bytes it took, or 0
  // when they begin no complete character. EncodeOne appends the bytes of `c`
  // (with any shift back to the initial state); false, and nothing appended,
  // when the set cannot hold it.
  std::size_t DecodeOne(std::string_view bytes, char32_t& c);
  bool EncodeOne(char32_t c, std::string& out);

 private:
  iconv_t handle_;
};

}  // namespace lumiq
