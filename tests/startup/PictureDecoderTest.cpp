// The announced picture: PNG and JPEG made by ffmpeg decode; truncated,
// garbage and oversized ones (a huge declared size, a decompression bomb)
// give no picture, without taking the memory they declare.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "startup/PictureDecoder.h"
#include "tests/support/TempDir.h"

namespace lumiq {
namespace {

ByteSet Bytes(const std::string& text) { return ByteSet(text.begin(), text.end()); }

// A picture of 64 × 32 in the given format, made by ffmpeg.
ByteSet Made(const std::string& name) {
  static test::TempDir folder;
  std::string path = folder / name;
  std::string command = "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=64x32 -frames:v 1 " + path;
  if (std::system(command.c_str()) != 0) return {};
  return Bytes(test::ReadWholeFile(path));
}

void PutU32(ByteSet& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void Chunk(ByteSet& png, const char* type, const ByteSet& data) {
  PutU32(png, static_cast<std::uint32_t>(data.size()));
  ByteSet typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  png.insert(png.end(), typed.begin(), typed.end());
  PutU32(png, static_cast<std::uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size()))));
}

// A PNG declaring `width` × `height` 8-bit grey pixels, its image data `rows`
// zero bytes compressed: small on the wire, large when decoded.
ByteSet DeclaredPng(std::uint32_t width, std::uint32_t height, std::size_t rows) {
  ByteSet png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  ByteSet header;
  PutU32(header, width);
  PutU32(header, height);
  header.insert(header.end(), {8, 0, 0, 0, 0});
  Chunk(png, "IHDR", header);
  std::vector<Bytef> raw(rows * (width + 1), 0);
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  ByteSet compressed(size);
  compress(compressed.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
  compressed.resize(size);
  Chunk(png, "IDAT", compressed);
  Chunk(png, "IEND", {});
  return png;
}

TEST(PictureDecoder, PngAndJpegDecode) {
  for (const char* name : {"p.png", "p.jpg"}) {
    SCOPED_TRACE(name);
    ByteSet bytes = Made(name);
    ASSERT_FALSE(bytes.empty()) << "ffmpeg made no picture";
    std::optional<DecodedPicture> picture = DecodePicture(bytes);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->width, 64);
    EXPECT_EQ(picture->height, 32);
    EXPECT_EQ(picture->rgba.size(), 64u * 32u * 4u);
    bool colour = false;
    for (std::size_t i = 0; i + 3 < picture->rgba.size(); i += 4)
      colour =
          colour || picture->rgba[i] != picture->rgba[i + 1] || picture->rgba[i + 1] != picture->rgba[i + 2];
    EXPECT_TRUE(colour) << "the test picture has colours";
    EXPECT_EQ(picture->rgba[3], 0xFF) << "opaque";
  }
  std::optional<DecodedPicture> grey = DecodePicture(DeclaredPng(16, 8, 8));
  ASSERT_TRUE(grey.has_value());
  EXPECT_EQ(grey->width, 16);
}

// The fuzzers' seeds, made by libpng and libjpeg at build time: progressive,
// restart-marker and arithmetic-coded JPEGs, 1- to 16-bit, palette, grey and
// interlaced PNGs, odd sizes. Each decodes to the size its name gives.
TEST(PictureDecoder, TheFuzzersSeedsDecode) {
  const struct {
    const char* folder;
    ByteSet signature;
  } kinds[] = {{"fuzz_png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}},
               {"fuzz_jpeg", {0xFF, 0xD8, 0xFF}}};
  for (const auto& kind : kinds) {
    int seeds = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(LUMIQ_PICTURE_SEEDS) / kind.folder)) {
      const std::string name = entry.path().filename();
      SCOPED_TRACE(std::string(kind.folder) + "/" + name);
      ByteSet bytes = kind.signature;
      const std::string body = test::ReadWholeFile(entry.path());
      bytes.insert(bytes.end(), body.begin(), body.end());
      std::optional<DecodedPicture> picture = DecodePicture(bytes);
      ++seeds;
      if (name.starts_with("unshown-")) continue;  // only that it is refused without harm
      int width = 0, height = 0;
      ASSERT_EQ(std::sscanf(name.substr(name.rfind('-') + 1).c_str(), "%dx%d", &width, &height), 2);
      ASSERT_TRUE(picture.has_value());
      EXPECT_EQ(picture->width, width);
      EXPECT_EQ(picture->height, height);
      EXPECT_EQ(picture->rgba.size(), static_cast<std::size_t>(width) * height * 4);
    }
    EXPECT_GT(seeds, 0) << "no seeds made in " << kind.folder;
  }
}

TEST(PictureDecoder, BadPicturesShowNothing) {
  const ByteSet png = Made("q.png");
  const ByteSet jpeg = Made("q.jpg");
  // The cases below cut these files: ffmpeg must have made them.
  ASSERT_GT(png.size(), 8u);
  ASSERT_GT(jpeg.size(), 3u);
  ByteSet hugeJpeg = jpeg;
  // The first frame header (SOF0 or SOF2): its height and width become 60000.
  bool patched = false;
  for (std::size_t i = 0; i + 9 < hugeJpeg.size() && !patched; ++i) {
    if (hugeJpeg[i] == 0xFF && (hugeJpeg[i + 1] == 0xC0 || hugeJpeg[i + 1] == 0xC2)) {
      hugeJpeg[i + 5] = hugeJpeg[i + 7] = 0xEA;
      hugeJpeg[i + 6] = hugeJpeg[i + 8] = 0x60;
      patched = true;
    }
  }
  ASSERT_TRUE(patched) << "the JPEG has a frame header to enlarge";
  struct {
    const char* name;
    ByteSet bytes;
  } cases[] = {
      {"empty", {}},
      {"garbage", Bytes("not a picture at all, only text")},
      {"PNG signature only", ByteSet(png.begin(), png.begin() + 8)},
      {"truncated PNG", ByteSet(png.begin(), png.begin() + static_cast<long>(png.size() / 2))},
      {"truncated JPEG", ByteSet(jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2))},
      {"JPEG start only", {0xFF, 0xD8, 0xFF}},
      {"huge declared PNG", DeclaredPng(1000000, 1000000, 1)},
      {"PNG bomb", DeclaredPng(20000, 20000, 64)},
      {"huge declared JPEG", hugeJpeg},
  };
  for (const auto& c : cases) EXPECT_FALSE(DecodePicture(c.bytes).has_value()) << c.name;
}

}  // namespace
}  // namespace lumiq
