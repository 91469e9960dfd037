#include "net/Cookies.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto pieces = FuzzPieces(data, size, 3);
  lumiq::Text kept = pieces[0];
  lumiq::Text received = pieces[1];
  const lumiq::Text merged = lumiq::CookieMerge(kept, received);
  // Entries only lose spaces and gain "; " separators.
  FUZZ_CHECK(merged.size() <= 2 * (pieces[0].size() + pieces[1].size()) + 2);
  // The same cookies received again change nothing.
  lumiq::Text again = pieces[1];
  FUZZ_CHECK(lumiq::CookieMerge(kept, again) == merged);
  FUZZ_CHECK(kept == merged);

  lumiq::Text cookies = lumiq::ResponseCookies(pieces[2]);
  FUZZ_CHECK(cookies.size() <= pieces[2].size());
  return 0;
}
