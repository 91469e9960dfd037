/*
 * Decodes PNG or JPEG bytes from a remote page into RGBA through libpng and libjpeg, and turns
 * every library failure into an empty result. Both decoders recover from errors by a longjmp back
 * to a setjmp. For that reason, everything they change afterwards lives in a heap State reached
 * through a pointer made before the jump point, and the picture is moved out of it at the end.
 * DecodePicture tries PNG first and falls back to JPEG.
 */
#include "startup/PictureDecoder.h"

#include <png.h>
#include <setjmp.h>

#include <cstdio>
#include <cstring>
#include <memory>
// libjpeg's header needs stdio first.
#include <jpeglib.h>

namespace lumiq {
namespace {

// Zero sides are refused, as are sides over kMaxPictureSide.
bool AcceptableSize(std::uint64_t width, std::uint64_t height) {
  return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide;
}

// ---- PNG -------------------------------------------------------------------

struct PngInput {
  const ByteSet* bytes;
  std::size_t at = 0;
};

void ReadPngData(png_structp png, png_bytep out, png_size_t length) {
  auto* input = static_cast<PngInput*>(png_get_io_ptr(png));
  // When fewer bytes are left than libpng asks for, this raises a libpng error, which jumps back
  // to DecodePng's setjmp.
  if (input->bytes->size() - input->at < length) png_error(png, "truncated");
  std::memcpy(out, input->bytes->data() + input->at, length);
  input->at += length;
}

// Warnings are ignored; only errors end decoding.
void QuietPngWarning(png_structp, png_const_charp) {}

}  // namespace

std::optional<DecodedPicture> DecodePng(const ByteSet& bytes) {
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return std::nullopt;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, &QuietPngWarning);
  if (!png) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  // What changes after setjmp lives behind a pointer made before it, so a
  // jump back never sees a stale copy of it.
  struct State {
    PngInput input;
    DecodedPicture picture;
    std::vector<png_bytep> rows;
  };
  const auto state = std::make_unique<State>(State{{&bytes}, {}, {}});
  // setjmp returns non-zero when a libpng error jumps back. info may be null here, so it is passed
  // for destruction only when it exists.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return std::nullopt;
  }
  png_set_read_fn(png, &state->input, &ReadPngData);
  png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);
  png_set_chunk_malloc_max(png, 8 << 20);  // a compressed text or profile chunk cannot grow without bound
  png_read_info(png, info);
  png_uint_32 width = png_get_image_width(png, info);
  png_uint_32 height = png_get_image_height(png, info);
  // png_error does not return; it jumps to the setjmp above.
  if (!AcceptableSize(width, height)) png_error(png, "size");
  // Any PNG becomes 8-bit RGBA.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // After the transforms, every row must hold exactly 4 bytes per pixel, or the row buffers below
  // would not fit what libpng writes.
  if (png_get_rowbytes(png, info) != width * 4) png_error(png, "layout");
  DecodedPicture& picture = state->picture;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  // At the largest sides this is 4096 × 4096 × 4 bytes, which is 64 MiB.
  picture.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  state->rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y)
    state->rows[y] = picture.rgba.data() + static_cast<std::size_t>(y) * width * 4;
  png_read_image(png, state->rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  // The picture is moved out before state is freed on return.
  return std::move(picture);
}

namespace {

// ---- JPEG ------------------------------------------------------------------

// A JPEG with more scans than this is not a picture we show (a progressive
// file of endless scans costs time without end).
constexpr int kMaxJpegScans = 64;

// manager must stay the first member, because JpegFail and JpegMonitor's error_exit cast the
// library's error pointer back to JpegError.
struct JpegError {
  jpeg_error_mgr manager;
  jmp_buf jump;
};

void JpegFail(j_common_ptr info) { longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }

// A warning is corrupt data (a file cut short reads as grey otherwise): no picture.
void JpegWarning(j_common_ptr info, int level) {
  // A negative level is a warning and is treated like an error; positive levels are trace messages
  // and are ignored.
  if (level < 0) JpegFail(info);
}

void JpegMonitor(j_common_ptr info) {
  // libjpeg calls this as it works; once the input scan count passes kMaxJpegScans, decoding ends
  // through error_exit.
  if (info->is_decompressor && reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxJpegScans)
    info->err->error_exit(info);
}

}  // namespace

std::optional<DecodedPicture> DecodeJpeg(const ByteSet& bytes) {
  // The first three bytes must be a JPEG start marker followed by the first byte of another
  // marker.
  if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF) return std::nullopt;
  struct State {
    jpeg_decompress_struct info;
    JpegError error;
    jpeg_progress_mgr progress;
    DecodedPicture picture;
  };
  const auto state = std::make_unique<State>();
  jpeg_decompress_struct& info = state->info;
  JpegError& error = state->error;
  jpeg_progress_mgr& progress = state->progress;
  DecodedPicture& picture = state->picture;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = &JpegFail;
  error.manager.emit_message = &JpegWarning;
  // Every JpegFail lands here, including the ones called directly below.
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return std::nullopt;
  }
  jpeg_create_decompress(&info);
  progress.progress_monitor = &JpegMonitor;
  info.progress = &progress;
  // Caps the library's own working memory at 256 MiB.
  info.mem->max_memory_to_use = 256L << 20;
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) JpegFail(reinterpret_cast<j_common_ptr>(&info));
  if (!AcceptableSize(info.image_width, info.image_height)) JpegFail(reinterpret_cast<j_common_ptr>(&info));
  // The RGBA output space gives 4 components directly; any other count is refused after
  // decompression starts.
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  if (info.output_components != 4) JpegFail(reinterpret_cast<j_common_ptr>(&info));
  picture.width = static_cast<int>(info.output_width);
  picture.height = static_cast<int>(info.output_height);
  picture.rgba.resize(static_cast<std::size_t>(picture.width) * picture.height * 4);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = picture.rgba.data() + static_cast<std::size_t>(info.output_scanline) * picture.width * 4;
    // output_scanline advances with each line read, which is what ends the loop.
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return std::move(picture);
}

std::optional<DecodedPicture> DecodePicture(const ByteSet& bytes) {
  // A broken PNG also falls through to DecodeJpeg, which refuses it by its signature.
  if (std::optional<DecodedPicture> png = DecodePng(bytes)) return png;
  return DecodeJpeg(bytes);
}

}  // namespace lumiq
