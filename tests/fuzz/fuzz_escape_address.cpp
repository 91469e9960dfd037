#include "net/EscapeAddress.h"
#include "tests/fuzz/FuzzInput.h"
#include "text/PercentDecode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string address(reinterpret_cast<const char*>(data), size);
  const lumiq::Text escaped = lumiq::EscapeAddress(address);
  // Nothing curl refuses or a header line could be split by is left.
  for (char c : escaped) {
    const auto byte = static_cast<unsigned char>(c);
    FUZZ_CHECK(byte > 0x20 && byte < 0x7F);
  }
  // ASCII without escapes of its own comes back whole.
  bool plainAscii = true;
  for (char c : address) {
    const auto byte = static_cast<unsigned char>(c);
    plainAscii = plainAscii && byte != 0 && byte < 0x80 && c != '%';
  }
  if (plainAscii) FUZZ_CHECK(lumiq::PercentDecode(escaped) == address);
  return 0;
}
