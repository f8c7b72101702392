/*
 * Reads a picture's format and size from its header, decodes it through SDL_image, and writes PNG
 * files. Loading goes in stages: ReadPictureHeader, the size limits in CheckPictureFile, and only
 * then the decoder, so a picture whose header is over the limits is refused before it is decoded.
 * Saving encodes the whole PNG in memory before the file is opened. Failures come back as an empty
 * result or false, with the reason in error.
 */
#include "engine/picture_file.h"

#include <SDL_image.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <fstream>

#include "engine/picture_limits.h"

namespace eng {
namespace {

using Bytes = std::array<unsigned char, 8>;

uint32_t BigEndian(const unsigned char* p, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
  return v;
}

bool ReadExactly(std::istream& in, unsigned char* out, std::streamsize count) {
  return static_cast<bool>(in.read(reinterpret_cast<char*>(out), count));
}

// After the signature: the IHDR chunk, which must come first.
std::optional<PictureHeader> PngHeader(std::istream& in, std::string& error) {
  // Four bytes each of chunk length, chunk type, width and height.
  std::array<unsigned char, 16> ihdr{};
  if (!ReadExactly(in, ihdr.data(), ihdr.size()) || std::memcmp(ihdr.data() + 4, "IHDR", 4) != 0) {
    error = "a PNG file without its header chunk";
    return std::nullopt;
  }
  return PictureHeader{PictureFormat::Png, BigEndian(ihdr.data() + 8, 4), BigEndian(ihdr.data() + 12, 4)};
}

bool IsStartOfFrame(unsigned char marker) {
  // C4, C8 and CC sit in the same range but are not frame headers: C4 holds Huffman tables, CC
  // arithmetic coding conditions, and C8 is reserved.
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// After the start-of-image marker: segments up to the first start of frame, which holds the size.
std::optional<PictureHeader> JpegHeader(std::istream& in, std::string& error) {
  // Set in advance for all the early returns below and cleared only on success.
  error = "a JPEG file without a frame header";
  unsigned char marker[2] = {};
  while (ReadExactly(in, marker, 2)) {
    if (marker[0] != 0xFF) return std::nullopt;
    if (marker[1] == 0xFF) {
      // In FF FF C0 the second FF may open the marker, so it goes back and the next read gets FF
      // C0.
      in.unget();  // fill bytes before a marker
      continue;
    }
    if (marker[1] == 0x01 || (marker[1] >= 0xD0 && marker[1] <= 0xD8)) continue;  // no length
    if (marker[1] == 0xD9) return std::nullopt;
    unsigned char length[2] = {};
    if (!ReadExactly(in, length, 2) || BigEndian(length, 2) < 2) return std::nullopt;
    // The stored length counts its own two bytes, so 17 leaves a body of 15; a value below 2 would
    // wrap around here.
    const uint32_t body = BigEndian(length, 2) - 2;
    if (IsStartOfFrame(marker[1])) {
      unsigned char frame[5] = {};
      if (body < 5 || !ReadExactly(in, frame, 5)) return std::nullopt;
      error.clear();
      // The frame body starts with the sample precision, then the height, then the width.
      return PictureHeader{PictureFormat::Jpeg, BigEndian(frame + 3, 2), BigEndian(frame + 1, 2)};
    }
    in.seekg(body, std::ios::cur);
  }
  return std::nullopt;
}

const char* TypeName(PictureFormat format) { return format == PictureFormat::Png ? "PNG" : "JPG"; }

// An SDL stream that appends whatever is written to a string; only writing is supported.
size_t SDLCALL AppendWritten(SDL_RWops* stream, const void* data, size_t size, size_t count) {
  // An exception must not pass through the C code that calls this, so running out of memory is
  // reported as nothing written.
  try {
    static_cast<std::string*>(stream->hidden.unknown.data1)->append(static_cast<const char*>(data), size * count);
    return count;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}
Sint64 SDLCALL NoSize(SDL_RWops*) { return -1; }
Sint64 SDLCALL NoSeek(SDL_RWops*, Sint64, int) { return -1; }
size_t SDLCALL NoRead(SDL_RWops*, void*, size_t, size_t) { return 0; }
// Nothing to release here: EncodePng owns the string and frees the stream itself.
int SDLCALL NoClose(SDL_RWops*) { return 0; }

// The PNG file's bytes, encoded in memory so that writing them can be checked to the last byte.
std::optional<std::string> EncodePng(SDL_Surface& pixels, std::string& error) {
  std::string bytes;
  SDL_RWops* stream = SDL_AllocRW();
  if (!stream) {
    error = SDL_GetError();
    return std::nullopt;
  }
  stream->type = SDL_RWOPS_UNKNOWN;
  stream->hidden.unknown.data1 = &bytes;
  stream->size = NoSize;
  stream->seek = NoSeek;
  stream->read = NoRead;
  stream->write = AppendWritten;
  stream->close = NoClose;
  const bool ok = IMG_SavePNG_RW(&pixels, stream, 0) == 0;
  SDL_FreeRW(stream);
  if (!ok) {
    error = IMG_GetError();
    return std::nullopt;
  }
  return bytes;
}

// Writes every byte and sees them reach the file system, with the reason of the first failure;
// a regular file left incomplete is removed.
bool WriteWhole(const std::filesystem::path& file, const std::string& bytes, std::string& error) {
  std::FILE* out = std::fopen(file.string().c_str(), "wb");
  if (!out) {
    error = std::strerror(errno);
    return false;
  }
  // The flush brings out errors such as a full disk while errno can still be read, before fclose
  // may change it.
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0;
  if (!written) error = std::strerror(errno);
  const bool closed = std::fclose(out) == 0;
  if (written && !closed) error = std::strerror(errno);
  if (written && closed) return true;
  std::error_code ec;
  // Only a regular file is removed, so a path naming a device stays in place.
  if (std::filesystem::is_regular_file(file, ec)) std::filesystem::remove(file, ec);
  return false;
}

}  // namespace

std::optional<PictureHeader> ReadPictureHeader(const std::filesystem::path& file, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot open the file";
    return std::nullopt;
  }
  Bytes start{};
  in.read(reinterpret_cast<char*>(start.data()), start.size());
  static constexpr Bytes kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (in.gcount() == static_cast<std::streamsize>(start.size()) && start == kPngSignature) return PngHeader(in, error);
  if (in.gcount() >= 2 && start[0] == 0xFF && start[1] == 0xD8) {
    // A file shorter than eight bytes leaves the stream failed, and seekg would then not move it.
    in.clear();
    in.seekg(2);
    return JpegHeader(in, error);
  }
  error = "not a PNG or JPEG picture";
  return std::nullopt;
}

std::optional<PictureHeader> CheckPictureFile(const std::filesystem::path& file, std::string& error) {
  auto header = ReadPictureHeader(file, error);
  if (header && !PictureSizeAllowed(header->width, header->height)) {
    error = PictureSizeRefusal(header->width, header->height);
    return std::nullopt;
  }
  return header;
}

SurfacePtr DecodePictureFile(const std::filesystem::path& file, std::string& error) {
  const auto header = CheckPictureFile(file, error);
  if (!header) return nullptr;
  SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb");
  if (!rw) {
    error = SDL_GetError();
    return nullptr;
  }
  // The 1 hands rw over to SDL_image, which closes it on failure too.
  SurfacePtr pixels(IMG_LoadTyped_RW(rw, 1, TypeName(header->format)));
  if (!pixels) {
    error = IMG_GetError();
    return nullptr;
  }
  // The limits were checked against the header's numbers, so they hold for the surface only if it
  // has that size.
  if (pixels->w != header->width || pixels->h != header->height) {
    error = "decoded as " + std::to_string(pixels->w) + "x" + std::to_string(pixels->h) + " where the header says " +
            std::to_string(header->width) + "x" + std::to_string(header->height);
    return nullptr;
  }
  return pixels;
}

bool WritePngFile(SDL_Surface& pixels, const std::filesystem::path& file, std::string& error) {
  const auto bytes = EncodePng(pixels, error);
  // A failed encoding stops here, before an existing file would be truncated.
  return bytes && WriteWhole(file, *bytes, error);
}

}  // namespace eng
