// Any bytes given as a PNG: no crash, no picture beyond the size cap, and
// exactly width × height × 4 bytes for one that decodes.
#include "startup/PictureDecoder.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The signature is given, so the fuzzer spends its time inside the decoder.
  lumiq::ByteSet bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  bytes.insert(bytes.end(), data, data + size);
  std::optional<lumiq::DecodedPicture> picture = lumiq::DecodePng(bytes);
  if (picture) {
    FUZZ_CHECK(picture->width > 0 && picture->width <= lumiq::kMaxPictureSide);
    FUZZ_CHECK(picture->height > 0 && picture->height <= lumiq::kMaxPictureSide);
    FUZZ_CHECK(picture->rgba.size() == static_cast<std::size_t>(picture->width) * picture->height * 4);
  }
  return 0;
}
