/*
 * Wraps an iconv descriptor. Cached hands out per-thread descriptors keyed by the pair of set
 * names. Convert turns iconv's errno into a Stop value. DecodeOne and EncodeOne reset before and
 * after converting, so each call starts from the initial shift state.
 */
#include "text/Iconv.h"

#include <cerrno>
#include <map>
#include <string>

namespace lumiq {

Iconv::Iconv(const char* toCharset, const char* fromCharset) : handle_(iconv_open(toCharset, fromCharset)) {}

std::shared_ptr<Iconv> Iconv::Cached(const char* toCharset, const char* fromCharset) {
  // Callers may name any character set; a few pairs are ever in use at once.
  constexpr std::size_t kMaxCached = 16;
  // Because the cache is thread_local, no descriptor is shared across threads. A shared_ptr keeps
  // a handed-out descriptor alive after clear().
  thread_local std::map<std::string, std::shared_ptr<Iconv>> cache;
  // The newline keeps the pair "A"+"BC" apart from "AB"+"C".
  std::string key = std::string(toCharset) + '\n' + fromCharset;
  auto found = cache.find(key);
  if (found == cache.end()) {
    // A full cache is dropped whole; invalid descriptors are cached too, until such a clear.
    if (cache.size() >= kMaxCached) cache.clear();
    found = cache.emplace(key, std::make_shared<Iconv>(toCharset, fromCharset)).first;
  }
  if (found->second->Valid()) found->second->Reset();
  return found->second;
}

Iconv::~Iconv() {
  if (Valid()) iconv_close(handle_);
}

Iconv::Stop Iconv::Convert(const char*& in, std::size_t& inLeft, char*& out, std::size_t& outLeft) {
  char* input = const_cast<char*>(in);  // iconv's signature predates const
  std::size_t result = iconv(handle_, &input, &inLeft, &out, &outLeft);
  in = input;
  if (result != static_cast<std::size_t>(-1)) return Stop::Done;
  // EILSEQ is a bad sequence and EINVAL a sequence cut off at the input's end; every other errno
  // is reported as OutputFull.
  switch (errno) {
    case EILSEQ:
      return Stop::InvalidInput;
    case EINVAL:
      return Stop::IncompleteInput;
    default:
      return Stop::OutputFull;
  }
}

Iconv::Stop Iconv::Flush(char*& out, std::size_t& outLeft) {
  if (iconv(handle_, nullptr, nullptr, &out, &outLeft) != static_cast<std::size_t>(-1)) return Stop::Done;
  // Errors other than E2BIG are treated as done.
  return errno == E2BIG ? Stop::OutputFull : Stop::Done;
}

void Iconv::Reset() { iconv(handle_, nullptr, nullptr, nullptr, nullptr); }

std::size_t Iconv::DecodeOne(std::string_view bytes, char32_t& c) {
  Reset();
  const char* in = bytes.data();
  std::size_t inLeft = bytes.size();
  char* out = reinterpret_cast<char*>(&c);
  std::size_t outLeft = sizeof c;  // room for exactly one character
  Convert(in, inLeft, out, outLeft);
  Reset();
  // outLeft reaches zero only when a whole character was written; a GBK pair then returns 2.
  if (outLeft != 0) return 0;
  return static_cast<std::size_t>(in - bytes.data());
}

bool Iconv::EncodeOne(char32_t c, std::string& out) {
  Reset();
  const char* in = reinterpret_cast<const char*>(&c);
  std::size_t inLeft = sizeof c;
  char buffer[32];
  char* next = buffer;
  std::size_t left = sizeof buffer;
  // The character counts as encodable only if all four of its input bytes were consumed.
  if (Convert(in, inLeft, next, left) != Stop::Done || inLeft != 0) {
    Reset();
    return false;
  }
  Flush(next, left);
  out.append(buffer, static_cast<std::size_t>(next - buffer));
  return true;
}

}  // namespace lumiq
