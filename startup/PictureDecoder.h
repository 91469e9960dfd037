#pragma once
// The announced picture, decoded by us from PNG or JPEG (told apart by their
// signatures) into 32-bit RGBA rows. The bytes come from a remote page, so
// every library error is caught, the dimensions are capped before any
// memory is taken, and a JPEG's scans are limited: anything that fails gives
// no picture.
#include <cstdint>
#include <optional>
#include <vector>

#include "text/Text.h"

namespace lumiq {

struct DecodedPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // width × height × 4, rows top to bottom
};

inline constexpr int kMaxPictureSide = 4096;

std::optional<DecodedPicture> DecodePicture(const ByteSet& bytes);
std::optional<DecodedPicture> DecodePng(const ByteSet& bytes);
std::optional<DecodedPicture> DecodeJpeg(const ByteSet& bytes);

}  // namespace lumiq
