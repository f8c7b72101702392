/*
 * Reads and writes JPEG through libjpeg, one scanline at a time between the codec and an SDL
 * surface. Both directions share one error scheme: the library's fatal errors jump back to a
 * setjmp in the calling function, which copies the message, releases what it holds and reports
 * failure. The jump runs no destructors, so resources held across library calls are released by
 * hand on each way out.
 */
#include "res/jpeg_scaled.h"

#include <SDL.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include <algorithm>

namespace {

struct ErrorExit {
  // Must stay the first member: OnError casts the library's pointer to this base back to the whole
  // ErrorExit.
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// Must not return, since libjpeg does not expect to go on after a fatal error; its default handler
// ends the process.
void OnError(j_common_ptr info) {
  auto* e = reinterpret_cast<ErrorExit*>(info->err);
  (*info->err->format_message)(info, e->message);
  std::longjmp(e->jump, 1);
}

// Drops warnings and trace messages, so damage that libjpeg can recover from does not stop the
// decoding or print anything.
void Quiet(j_common_ptr, int) {}

}  // namespace

eng::SurfacePtr DecodeJpegScaled(std::span<const uint8_t> bytes, int shortSide, std::string& error) {
  jpeg_decompress_struct info{};
  ErrorExit err{};
  info.err = jpeg_std_error(&err.base);
  err.base.error_exit = OnError;
  err.base.emit_message = Quiet;
  // Only plain data lives across the jump: the surface is held raw and freed on the way out.
  SDL_Surface* volatile out = nullptr;
  // Set before the decoder is created, because creating it can already fail. The zeroed info lets
  // jpeg_destroy_decompress run even then.
  if (setjmp(err.jump)) {
    error = err.message;
    jpeg_destroy_decompress(&info);
    if (out) SDL_FreeSurface(out);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  // The decoder reads straight from `bytes`, which must stay alive until decoding ends.
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;
  const int shorter = static_cast<int>(std::min(info.image_width, info.image_height));
  // Steps down while the next smaller scale still suffices. With a shorter side of 4000 and
  // shortSide 1080, 3/8 gives 1500 and 2/8 only 1000, so it stops at 3.
  int eighths = 8;
  while (eighths > 1 && shorter * (eighths - 1) / 8 >= shortSide) --eighths;
  info.scale_num = static_cast<unsigned>(eighths);
  info.scale_denom = 8;
  jpeg_start_decompress(&info);
  // The output size is known only after jpeg_start_decompress has applied the scale.
  out = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(info.output_width), static_cast<int>(info.output_height), 24,
                                       SDL_PIXELFORMAT_RGB24);
  if (!out) {
    error = SDL_GetError();
    jpeg_destroy_decompress(&info);
    return nullptr;
  }
  while (info.output_scanline < info.output_height) {
    // Rows are placed by pitch, as SDL may pad them: 101 pixels take 303 bytes in a row of 304.
    JSAMPROW row = static_cast<uint8_t*>(out->pixels) + static_cast<ptrdiff_t>(info.output_scanline) * out->pitch;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return eng::SurfacePtr(out);
}

bool WriteJpegFile(SDL_Surface& picture, const char* file, int quality, std::string& error) {
  // Checked before the file is opened, so a refused layout does not truncate an existing file.
  const Uint32 format = picture.format->format;
  if (format != SDL_PIXELFORMAT_RGB24 && format != SDL_PIXELFORMAT_RGBA32) {
    error = "a picture layout the JPEG writer does not take";
    return false;
  }
  std::FILE* out = std::fopen(file, "wb");
  if (!out) {
    error = std::strerror(errno);
    return false;
  }
  jpeg_compress_struct info{};
  ErrorExit err{};
  info.err = jpeg_std_error(&err.base);
  err.base.error_exit = OnError;
  err.base.emit_message = Quiet;
  if (setjmp(err.jump)) {
    error = err.message;
    jpeg_destroy_compress(&info);
    std::fclose(out);
    return false;
  }
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, out);
  info.image_width = static_cast<JDIMENSION>(picture.w);
  info.image_height = static_cast<JDIMENSION>(picture.h);
  info.input_components = format == SDL_PIXELFORMAT_RGB24 ? 3 : 4;
  info.in_color_space = format == SDL_PIXELFORMAT_RGB24 ? JCS_RGB : JCS_EXT_RGBA;
  // The defaults depend on in_color_space, so it is set first; they also reset the quality tables,
  // so the quality comes after.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  info.dct_method = JDCT_IFAST;
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = static_cast<uint8_t*>(picture.pixels) + static_cast<ptrdiff_t>(info.next_scanline) * picture.pitch;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // Closing can still report a failed write, so its result decides the answer.
  const bool closed = std::fclose(out) == 0;
  if (!closed) error = std::strerror(errno);
  return closed;
}
