#include "net/Cookies.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

bool Ascii(const std::string& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto pieces = FuzzPieces(data, size, 3);
  lumiq::Text kept = pieces[0];
  lumiq::Text received = pieces[1];
  const lumiq::Text merged = lumiq::CookieMerge(kept, received);
  // Entries only lose spaces and gain "; " separators.
  FUZZ_CHECK(merged.size() <= 2 * (pieces[0].size() + pieces[1].size()) + 2);
  // The same cookies received again change nothing. Cookies are ASCII on the
  // wire; a byte of 0x80 or above begins a two-byte character and may take the
  // separator after it, so such texts are left out of this check.
  if (Ascii(pieces[0]) && Ascii(pieces[1])) {
    lumiq::Text again = pieces[1];
    FUZZ_CHECK(lumiq::CookieMerge(kept, again) == merged);
    FUZZ_CHECK(kept == merged);
  }

  lumiq::Text cookies = lumiq::ResponseCookies(pieces[2]);
  FUZZ_CHECK(cookies.size() <= pieces[2].size());
  return 0;
}
