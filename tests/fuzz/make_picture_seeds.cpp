// Writes the picture fuzzers' seed corpus: small valid PNG and JPEG files of
// every kind the decoders have a path for, so that fuzzing starts inside the
// decoding instead of at the signature. Each seed lacks the signature bytes
// its fuzz target puts in front of every input, and is named after its kind
// and size ("progressive-420-33x9"); a kind the decoder need not show is
// named "unshown-…".
//   make_picture_seeds OUTPUT_FOLDER   writes OUTPUT_FOLDER/fuzz_png/* and OUTPUT_FOLDER/fuzz_jpeg/*
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <png.h>

namespace {

using Bytes = std::vector<unsigned char>;

// A pattern with edges and gradients, so that every block holds something to code.
unsigned char Sample(int x, int y, int channel, int range) {
  // The XOR with x*y breaks up the linear ramp, and the modulo keeps each value below range. Range
  // 256 fills a byte, and range levels gives a valid palette index or sub-byte sample. Example:
  // x=2, y=3, channel 0, range 256 gives (74+33)^6 = 107^6 = 109.
  return static_cast<unsigned char>(((x * 37 + y * 11 + channel * 71) ^ (x * y)) % range);
}

// Example: kind "gray-odd", 7 by 5 gives "gray-odd-7x5".
std::string SeedName(const char* kind, int width, int height) {
  return std::string(kind) + "-" + std::to_string(width) + "x" + std::to_string(height);
}

// Drops the first signatureLength bytes because the fuzz target puts them back in front. A buffer
// no longer than the signature, including the empty one a refused kind yields, writes nothing and
// returns false, so it is not counted.
bool WriteSeed(const std::filesystem::path& file, const Bytes& bytes, std::size_t signatureLength) {
  if (bytes.size() <= signatureLength) return false;
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data() + signatureLength),
            static_cast<std::streamsize>(bytes.size() - signatureLength));
  // True only if the file opened and the whole write went through; the stream closes when out
  // leaves scope.
  return static_cast<bool>(out);
}

// ---- JPEG ----

struct JpegKind {
  const char* name;
  int width, height;
  // Colour space of the rows fed in; it has to agree with components, or libjpeg raises an error
  // and the kind yields no bytes.
  J_COLOR_SPACE space;
  int components;
  bool progressive;
  int restartInterval;  // in MCU rows' blocks; 0: none
  bool fullChroma;      // 4:4:4 instead of 4:2:0
  bool arithmetic;
  // Passed to jpeg_set_quality on its 0 to 100 scale.
  int quality;
};

// manager has to stay the first member, because JpegFail casts the jpeg_error_mgr pointer that
// libjpeg hands back into the enclosing JpegError.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// Takes the place of libjpeg's default error_exit, which ends the process. It jumps back to
// MakeJpeg's setjmp instead, so a refused kind just yields empty bytes.
void JpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

// Empty when this libjpeg refuses the kind (arithmetic coding is optional).
Bytes MakeJpeg(const JpegKind& kind) {
  jpeg_compress_struct info{};
  JpegError error{};
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegFail;
  // jpeg_mem_dest fills buffer and size, allocating the memory with malloc, which is why std::free
  // is used on it in both exit paths.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Reached a second time through longjmp when libjpeg reports an error; it releases what was
  // built and returns empty bytes.
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return {};
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(kind.width);
  info.image_height = static_cast<JDIMENSION>(kind.height);
  info.input_components = kind.components;
  info.in_color_space = kind.space;
  // jpeg_set_defaults reads in_color_space to choose the output colour space and per-component
  // defaults, so it has to follow the lines above. Everything set after it overrides those
  // defaults.
  jpeg_set_defaults(&info);
  // TRUE limits the quantization tables to baseline-compatible values.
  jpeg_set_quality(&info, kind.quality, TRUE);
  // The defaults sample luminance at 2x2 and chroma at 1x1 (4:2:0); setting every component to 1x1
  // gives 4:4:4.
  if (kind.fullChroma)
    for (int c = 0; c < info.num_components; ++c)
      info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  // Builds a progressive scan script for the components chosen above, so it comes after the colour
  // settings.
  if (kind.progressive) jpeg_simple_progression(&info);
  info.restart_interval = static_cast<unsigned int>(kind.restartInterval);
  info.arith_code = kind.arithmetic ? TRUE : FALSE;
  // Optimized tables apply only to Huffman coding, so they are turned off when arithmetic coding
  // is chosen.
  info.optimize_coding = kind.arithmetic ? FALSE : TRUE;
  jpeg_start_compress(&info, TRUE);
  // One interleaved row, components samples per pixel, reused for every scanline.
  std::vector<unsigned char> row(static_cast<std::size_t>(kind.width * kind.components));
  // Each jpeg_write_scanlines call takes one row and moves next_scanline on by one.
  while (info.next_scanline < info.image_height) {
    const int y = static_cast<int>(info.next_scanline);
    for (int x = 0; x < kind.width; ++x)
      for (int c = 0; c < kind.components; ++c)
        row[static_cast<std::size_t>(x * kind.components + c)] = Sample(x, y, c, 256);
    JSAMPROW rows[] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // Copied into a vector so that the buffer libjpeg allocated can be freed before returning.
  Bytes bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

// ---- PNG ----

struct PngKind {
  const char* name;
  int width, height;
  // The colour type and bit depth have to be a pair PNG allows; otherwise png_set_IHDR raises an
  // error and MakePng returns empty bytes.
  int colorType;
  int bitDepth;
  bool interlaced;
  bool transparency;  // a tRNS chunk (palette or gray)
};

// libpng calls this for each piece of output; the io pointer set in MakePng is the Bytes buffer
// being filled.
void PngAppend(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Samples per pixel as a row stores them; a palette pixel is one index.
int PngChannels(int colorType) {
  switch (colorType) {
    case PNG_COLOR_TYPE_RGB:
      return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return 4;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    default:
      return 1;  // gray, palette
  }
}

Bytes MakePng(const PngKind& kind) {
  Bytes bytes;
  // No error callbacks are given, so libpng reports errors by jumping to the buffer set below.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Covers a failure of either create call: a null png also leaves info null.
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return {};
  }
  // Any libpng error from here on lands here, and the empty result is then skipped by WriteSeed.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  // Output goes into bytes through PngAppend; no flush callback is needed for memory.
  png_set_write_fn(png, &bytes, PngAppend, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(kind.width), static_cast<png_uint_32>(kind.height),
               kind.bitDepth, kind.colorType, kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The number of distinct values a sample of this depth holds: 1 bit gives 2, 4 bits give 16, 8
  // bits give 256. It is read only for palette kinds and depths below 8.
  const int levels = 1 << kind.bitDepth;
  if (kind.colorType == PNG_COLOR_TYPE_PALETTE) {
    // One entry for each index value, so every index Sample can produce has a colour.
    std::vector<png_color> palette(static_cast<std::size_t>(levels));
    for (int i = 0; i < levels; ++i)
      palette[static_cast<std::size_t>(i)] = {Sample(i, 1, 0, 256), Sample(i, 2, 1, 256),
                                              Sample(i, 3, 2, 256)};
    png_set_PLTE(png, info, palette.data(), levels);
    if (kind.transparency) {
      std::vector<png_byte> alpha(static_cast<std::size_t>(levels));
      for (int i = 0; i < levels; ++i)
        alpha[static_cast<std::size_t>(i)] = static_cast<png_byte>(i * 255 / levels);
      png_set_tRNS(png, info, alpha.data(), levels, nullptr);
    }
  } else if (kind.transparency) {
    // Makes the value 1 transparent. Gray kinds read key.gray and RGB kinds read the three colour
    // fields.
    png_color_16 key{};
    key.gray = 1;
    key.red = key.green = key.blue = 1;
    png_set_tRNS(png, info, nullptr, 0, &key);
  }
  // Writes the signature, the header and the PLTE and tRNS chunks set above, ahead of any pixel
  // data.
  png_write_info(png, info);
  if (kind.bitDepth == 16) png_set_swap(png);  // the samples below are written little-endian
  const int channels = PngChannels(kind.colorType);
  const int bytesPerSample = kind.bitDepth == 16 ? 2 : 1;
  // For depths below 8, several samples share a byte: 8/1 = 8, 8/2 = 4, 8/4 = 2.
  const int samplesPerByte = kind.bitDepth < 8 ? 8 / kind.bitDepth : 1;
  // Sub-byte rows round up, so 13 pixels at 1 bit need (13+7)/8 = 2 bytes. Only single-channel
  // kinds use depths below 8 here, which is why channels is left out of that formula.
  const std::size_t rowBytes =
      kind.bitDepth < 8 ? static_cast<std::size_t>((kind.width + samplesPerByte - 1) / samplesPerByte)
                        : static_cast<std::size_t>(kind.width * channels * bytesPerSample);
  // Rows start zeroed, which the OR packing below relies on.
  std::vector<Bytes> rows(static_cast<std::size_t>(kind.height), Bytes(rowBytes));
  std::vector<png_bytep> pointers;
  for (int y = 0; y < kind.height; ++y) {
    Bytes& row = rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < kind.width; ++x) {
      if (kind.bitDepth < 8) {
        const int value = Sample(x, y, 0, levels);
        // Samples fill each byte from the high bits down: with 2 bits per sample, x%4 of 0, 1, 2,
        // 3 gives shifts 6, 4, 2, 0.
        const int shift = 8 - kind.bitDepth * (1 + x % samplesPerByte);
        row[static_cast<std::size_t>(x / samplesPerByte)] |= static_cast<unsigned char>(value << shift);
        continue;
      }
      // At 16 bits, b=0 is the low byte because png_set_swap was set, and Sample(x + b, ...) makes
      // the two bytes of a sample differ.
      for (int c = 0; c < channels; ++c)
        for (int b = 0; b < bytesPerSample; ++b)
          row[static_cast<std::size_t>((x * channels + c) * bytesPerSample + b)] =
              Sample(x + b, y, c, kind.colorType == PNG_COLOR_TYPE_PALETTE ? levels : 256);
    }
    // These pointers stay valid because rows was sized once up front and no row is resized
    // afterwards.
    pointers.push_back(row.data());
  }
  // Writes every row, running all seven Adam7 passes itself when the kind is interlaced.
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

}  // namespace

// Exits with 2 on wrong usage, 1 when no seed at all was written, and 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path out = argv[1];
  std::filesystem::create_directories(out / "fuzz_jpeg");
  std::filesystem::create_directories(out / "fuzz_png");

  // Fields in order: name, width, height, colour space, components, progressive, restart interval,
  // 4:4:4, arithmetic, quality. Odd sizes leave partial blocks at the right and bottom edges.
  const JpegKind jpegs[] = {
      {"baseline-420-odd", 17, 13, JCS_RGB, 3, false, 0, false, false, 75},
      {"baseline-444", 16, 16, JCS_RGB, 3, false, 0, true, false, 95},
      {"progressive-420", 33, 9, JCS_RGB, 3, true, 0, false, false, 75},
      {"progressive-restart", 21, 19, JCS_RGB, 3, true, 1, false, false, 60},
      {"restart-every-block", 24, 24, JCS_RGB, 3, false, 1, false, false, 80},
      {"gray-odd", 7, 5, JCS_GRAYSCALE, 1, false, 0, false, false, 75},
      {"gray-progressive", 9, 31, JCS_GRAYSCALE, 1, true, 2, false, false, 50},
      {"unshown-cmyk", 10, 6, JCS_CMYK, 4, false, 0, true, false, 75},
      {"one-pixel", 1, 1, JCS_RGB, 3, false, 0, false, false, 75},
      {"arithmetic", 15, 11, JCS_RGB, 3, false, 0, false, true, 75},
      {"arithmetic-progressive", 15, 11, JCS_RGB, 3, true, 0, false, true, 75},
  };
  int written = 0;
  // A kind this libjpeg refuses gives empty bytes, which WriteSeed skips without counting.
  for (const JpegKind& kind : jpegs) {
    Bytes bytes = MakeJpeg(kind);
    if (WriteSeed(out / "fuzz_jpeg" / SeedName(kind.name, kind.width, kind.height), bytes, 3))
      ++written;  // FF D8 FF
  }

  // Fields in order: name, width, height, colour type, bit depth, interlaced, tRNS chunk.
  const PngKind pngs[] = {
      {"rgb8-odd", 17, 13, PNG_COLOR_TYPE_RGB, 8, false, false},
      {"rgba16", 9, 7, PNG_COLOR_TYPE_RGB_ALPHA, 16, false, false},
      {"rgb16-interlaced", 11, 10, PNG_COLOR_TYPE_RGB, 16, true, false},
      {"palette8-transparent", 11, 5, PNG_COLOR_TYPE_PALETTE, 8, false, true},
      {"palette4", 13, 3, PNG_COLOR_TYPE_PALETTE, 4, false, false},
      {"palette1-interlaced", 9, 9, PNG_COLOR_TYPE_PALETTE, 1, true, false},
      {"gray1", 13, 3, PNG_COLOR_TYPE_GRAY, 1, false, false},
      {"gray2-transparent", 6, 6, PNG_COLOR_TYPE_GRAY, 2, false, true},
      {"gray16", 5, 8, PNG_COLOR_TYPE_GRAY, 16, false, false},
      {"gray-alpha8", 7, 7, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false},
      {"rgba8-interlaced", 12, 12, PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false},
      {"one-pixel", 1, 1, PNG_COLOR_TYPE_RGB, 8, false, false},
  };
  for (const PngKind& kind : pngs) {
    Bytes bytes = MakePng(kind);
    if (WriteSeed(out / "fuzz_png" / SeedName(kind.name, kind.width, kind.height), bytes, 8))
      ++written;  // the PNG signature
  }
  // The count covers both formats together.
  std::printf("%d picture seeds in %s\n", written, out.c_str());
  return written > 0 ? 0 : 1;
}
