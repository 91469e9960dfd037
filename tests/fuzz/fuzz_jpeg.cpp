// Any bytes given as a JPEG: no crash, no picture beyond the size cap, and
// exactly width × height × 4 bytes for one that decodes.
#include "startup/PictureDecoder.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lumiq::ByteSet bytes = {0xFF, 0xD8, 0xFF};
  bytes.insert(bytes.end(), data, data + size);
  std::optional<lumiq::DecodedPicture> picture = lumiq::DecodeJpeg(bytes);
  if (picture) {
    FUZZ_CHECK(picture->width > 0 && picture->width <= lumiq::kMaxPictureSide);
    FUZZ_CHECK(picture->height > 0 && picture->height <= lumiq::kMaxPictureSide);
    FUZZ_CHECK(picture->rgba.size() == static_cast<std::size_t>(picture->width) * picture->height * 4);
  }
  return 0;
}
