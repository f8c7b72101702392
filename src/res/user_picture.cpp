/*
 * Reads a picture file chosen by the player into pixels, refusing it before decoding when its
 * header or size is unacceptable. Both loaders go through ReadChecked, which caps the file size,
 * takes the dimensions from the PNG or JPEG header and requires a JPEG to reach its end marker.
 * The pixels then pass Checked, which tests the real size again. The loaders differ only for
 * JPEGs, which LoadUserPictureScaled decodes at a size its callback chooses. Each refusal is
 * logged and answered with null.
 */
#include "res/user_picture.h"

#include <SDL_image.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <climits>
#include <fstream>
#include <system_error>
#include <vector>

#include "engine/log.h"
#include "res/jpeg_scaled.h"

namespace {

namespace fs = std::filesystem;

// The caller must have checked that four bytes follow `at`. Widening to uint32_t first keeps a top
// byte of 0x80 or more from being shifted into the sign bit of an int.
uint32_t BigEndian32(std::span<const uint8_t> b, size_t at) {
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | uint32_t{b[at + 3]};
}

int BigEndian16(std::span<const uint8_t> b, size_t at) { return (int{b[at]} << 8) | int{b[at + 1]}; }

std::optional<PictureSize> PngSize(std::span<const uint8_t> b) {
  static constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // Signature, then the IHDR chunk: length (4), type (4), width (4), height (4).
  if (b.size() < 24 || !std::equal(kSignature.begin(), kSignature.end(), b.begin())) return std::nullopt;
  if (b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return std::nullopt;
  const uint32_t w = BigEndian32(b, 16), h = BigEndian32(b, 20);
  // The header fields are unsigned 32-bit, so a larger value would turn negative in the int fields
  // of PictureSize.
  if (w > INT_MAX || h > INT_MAX) return std::nullopt;
  return PictureSize{static_cast<int>(w), static_cast<int>(h)};
}

// Walks the marker segments up to the first frame header (SOF0-SOF15 but DHT, JPG and DAC).
std::optional<PictureSize> JpegSize(std::span<const uint8_t> b) {
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
  size_t i = 2;
  while (i < b.size()) {
    if (b[i] != 0xFF) return std::nullopt;
    while (i < b.size() && b[i] == 0xFF) ++i;
    if (i >= b.size()) return std::nullopt;
    const uint8_t marker = b[i++];
    // These markers stand alone without a length field, so reading one would take the next
    // marker's bytes for a length.
    if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    // The end of the image or the start of a scan before any frame header means that no size was
    // declared.
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;
    if (b.size() - i < 2) return std::nullopt;
    const size_t length = static_cast<size_t>(BigEndian16(b, i));
    // The length counts its own two bytes, so less than 2 is malformed. Comparing with the
    // remaining bytes keeps `i` inside the data.
    if (length < 2 || length > b.size() - i) return std::nullopt;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (length < 7) return std::nullopt;
      // From `i` the segment holds length (2), precision (1), height (2) and width (2), hence the
      // minimum of 7 and height before width. Width bytes 04 38 read as 4 × 256 + 56 = 1080.
      return PictureSize{BigEndian16(b, i + 5), BigEndian16(b, i + 3)};
    }
    i += length;
  }
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> ReadCapped(const fs::path& file) {
  std::error_code ec;
  const auto bytes = fs::file_size(file, ec);
  if (ec) {
    eng::LogError(fmt::format("User picture {}: cannot be read: {}", file.string(), ec.message()));
    return std::nullopt;
  }
  // Tested before the buffer is allocated, so an oversized file costs no memory.
  if (bytes > kMaxUserPictureFileBytes) {
    eng::LogError(fmt::format("User picture {}: {} bytes is too large (at most {})", file.string(), bytes,
                              kMaxUserPictureFileBytes));
    return std::nullopt;
  }
  std::vector<uint8_t> data(static_cast<size_t>(bytes));
  std::ifstream in(file, std::ios::binary);
  // An empty file passes here with zero bytes read and is refused later, when no picture header is
  // found.
  if (!in || !in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()))) {
    eng::LogError(fmt::format("User picture {}: cannot be read", file.string()));
    return std::nullopt;
  }
  return data;
}

eng::SurfacePtr Decode(std::span<const uint8_t> data) {
  // The stream reads straight from `data` without copying, so the bytes must outlive the decoding.
  // The size is passed as an int, so the file limit must stay within INT_MAX.
  SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
  if (!rw) return nullptr;
  // The 1 makes IMG_Load_RW close the stream, also on failure.
  eng::SurfacePtr decoded(IMG_Load_RW(rw, 1));
  if (!decoded || decoded->format->format == SDL_PIXELFORMAT_RGBA32) return decoded;
  return eng::SurfacePtr(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

}  // namespace

// Walks the segments and skips through scan data until the end marker FF D9. Bytes after that
// marker are not looked at, and running out of data first answers false.
bool JpegIsComplete(std::span<const uint8_t> b) {
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
  size_t i = 2;
  bool inScan = false;
  while (i + 1 < b.size()) {
    if (inScan) {
      // Entropy-coded data: FF 00 is a stuffed byte, FF D0-D7 a restart; any other marker ends the scan.
      if (b[i] != 0xFF) {
        ++i;
        continue;
      }
      const uint8_t next = b[i + 1];
      if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF) {
        // After FF FF only one byte is skipped, because the second FF may itself begin a marker:
        // in FF FF D9 the next round sees FF D9 and ends the scan.
        i += next == 0xFF ? 1 : 2;
        continue;
      }
      // `i` still points at the FF, so the code below reads this marker. A file with several scans
      // passes here once for each.
      inScan = false;
    }
    if (b[i] != 0xFF) return false;
    while (i < b.size() && b[i] == 0xFF) ++i;
    if (i >= b.size()) return false;
    const uint8_t marker = b[i++];
    if (marker == 0xD9) return true;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;
    if (b.size() - i < 2) return false;
    const size_t length = static_cast<size_t>(BigEndian16(b, i));
    if (length < 2 || length > b.size() - i) return false;
    i += length;
    // Only the scan header has a length; the compressed data behind it has none and must be
    // searched byte by byte.
    if (marker == 0xDA) inScan = true;
  }
  return false;
}

std::optional<PictureSize> ReadPictureSize(std::span<const uint8_t> bytes) {
  if (auto size = PngSize(bytes)) return size;
  return JpegSize(bytes);
}

bool IsAcceptablePictureSize(int width, int height) {
  // The product is taken in 64 bits because two large int sides could overflow an int.
  return width > 0 && height > 0 && width <= kMaxUserPictureSide && height <= kMaxUserPictureSide &&
         int64_t{width} * height <= kMaxUserPicturePixels;
}

namespace {

// The checks both readers share: readable, within the file and picture limits, a JPEG whole.
std::optional<std::vector<uint8_t>> ReadChecked(const fs::path& file, PictureSize& declared) {
  auto data = ReadCapped(file);
  if (!data) return std::nullopt;
  const auto size = ReadPictureSize(*data);
  if (!size) {
    eng::LogError(fmt::format("User picture {}: not a PNG or JPEG picture", file.string()));
    return std::nullopt;
  }
  if (!IsAcceptablePictureSize(size->width, size->height)) {
    eng::LogError(fmt::format("User picture {}: size {} x {} refused (empty, or above {} pixels a side or {} pixels)",
                              file.string(), size->width, size->height, kMaxUserPictureSide, kMaxUserPicturePixels));
    return std::nullopt;
  }
  // JpegSize answers nothing for a PNG, so the end-marker test applies to JPEGs alone.
  if (JpegSize(*data) && !JpegIsComplete(*data)) {
    eng::LogError(fmt::format("User picture {}: the JPEG file is cut short", file.string()));
    return std::nullopt;
  }
  declared = *size;
  return data;
}

eng::SurfacePtr Checked(const fs::path& file, eng::SurfacePtr pixels, const std::string& why) {
  if (!pixels) {
    eng::LogError(fmt::format("User picture {}: cannot be decoded: {}", file.string(), why));
    return nullptr;
  }
  // The decoder's result is measured as well, since it need not match the size declared in the
  // header.
  if (!IsAcceptablePictureSize(pixels->w, pixels->h)) {
    eng::LogError(fmt::format("User picture {}: decoded size {} x {} refused", file.string(), pixels->w, pixels->h));
    return nullptr;
  }
  return pixels;
}

}  // namespace

eng::SurfacePtr LoadUserPicture(const fs::path& file) {
  PictureSize declared;
  const auto data = ReadChecked(file, declared);
  if (!data) return nullptr;
  eng::SurfacePtr pixels = Decode(*data);
  // The error text is copied right after decoding, before another library call can replace it.
  const std::string why = pixels ? "" : IMG_GetError();
  return Checked(file, std::move(pixels), why);
}

eng::SurfacePtr LoadUserPictureScaled(const fs::path& file, const std::function<int(int, int)>& shortSideFor) {
  PictureSize declared;
  const auto data = ReadChecked(file, declared);
  if (!data) return nullptr;
  if (JpegSize(*data)) {
    std::string error;
    // The callback receives the declared width and height, already within the limits, and answers
    // the short side wanted from the decoder.
    eng::SurfacePtr pixels = DecodeJpegScaled(*data, shortSideFor(declared.width, declared.height), error);
    return Checked(file, std::move(pixels), error);
  }
  // A PNG is decoded at full size and the callback is not called, so the result may be larger than
  // the caller wanted.
  eng::SurfacePtr pixels = Decode(*data);
  const std::string why = pixels ? "" : IMG_GetError();
  return Checked(file, std::move(pixels), why);
}
