/*
 * Turns a sound file held in memory into interleaved 16-bit stereo at the rate the caller mixes
 * at. DecodeSound picks a decoder by the leading bytes; the decoder checks that the data is whole,
 * decodes it at the source's own rate and channel count, refuses anything beyond kMaxSoundSeconds,
 * and hands the result to ToStereo. Failure travels as an empty optional with the reason in
 * `error`, which DecodeSound clears first because DecodeOgg reads it back to learn whether its
 * loop failed. ReadSoundFile stands apart and only loads a file's bytes under a size limit.
 */
#include "engine/sound_decode.h"

#include <SDL.h>
#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

namespace eng {
namespace {

using Samples = std::vector<int16_t>;

// The length test runs first, so `at` may lie past the end and memcmp still reads nothing outside
// the span.
bool StartsWith(std::span<const uint8_t> bytes, size_t at, const char* magic) {
  const size_t n = std::strlen(magic);
  return bytes.size() >= at + n && std::memcmp(bytes.data() + at, magic, n) == 0;
}

// RIFF heads other containers too, so the form type at offset 8 has to match as well.
bool IsWav(std::span<const uint8_t> b) { return StartsWith(b, 0, "RIFF") && StartsWith(b, 8, "WAVE"); }
bool IsOgg(std::span<const uint8_t> b) { return StartsWith(b, 0, "OggS"); }
// An ID3 tag first, or the sync word of an MPEG audio frame of layer I, II or III.
bool IsMp3(std::span<const uint8_t> b) {
  if (StartsWith(b, 0, "ID3")) return true;
  // Layer bits of 0 are reserved and rule the bytes out. For FF FB, FB & E0 is E0 and (FB >> 1) &
  // 3 is 1, so it passes; FF F1 gives 0 and does not.
  return b.size() >= 4 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && ((b[1] >> 1) & 3) != 0;
}

struct StreamDeleter {
  void operator()(SDL_AudioStream* s) const { SDL_FreeAudioStream(s); }
};

// Any PCM SDL knows, at any rate, into 16-bit stereo at `rate`.
std::optional<Samples> ToStereo(const uint8_t* data, size_t bytes, SDL_AudioFormat format, int channels, int from,
                                int rate, std::string& error) {
  // Nothing to convert is not an error here: the empty result becomes "it holds no sound" in
  // DecodeSound. This also keeps `from` from being a zero divisor below.
  if (bytes == 0 || channels <= 0 || from <= 0) return Samples{};
  if (format == AUDIO_S16SYS && channels == 2 && from == rate) {
    Samples out(bytes / sizeof(int16_t));
    std::memcpy(out.data(), data, out.size() * sizeof(int16_t));
    return out;
  }
  std::unique_ptr<SDL_AudioStream, StreamDeleter> stream(
      SDL_NewAudioStream(format, static_cast<Uint8>(channels), from, AUDIO_S16SYS, 2, rate));
  if (!stream) {
    error = std::string("cannot convert its sound: ") + SDL_GetError();
    return std::nullopt;
  }
  constexpr size_t kPiece = 1 << 20;
  for (size_t at = 0; at < bytes; at += kPiece) {
    if (SDL_AudioStreamPut(stream.get(), data + at, static_cast<int>(std::min(kPiece, bytes - at))) != 0) {
      error = std::string("cannot convert its sound: ") + SDL_GetError();
      return std::nullopt;
    }
  }
  // The resampler keeps the last part of what it was given back for its filter, and a flush does
  // not give it out: a tenth of a second of silence after the sound pushes it through, and the
  // output is cut to the sound's own length.
  const size_t frame_bytes = SDL_AUDIO_BITSIZE(format) / 8 * static_cast<size_t>(channels);
  // The + 1 keeps at least one frame at very low rates; at 44100 Hz this is 4411 frames. Unsigned
  // 8-bit sound rests at 0x80, where zeros would be a full negative swing.
  std::vector<uint8_t> silence(static_cast<size_t>(from / 10 + 1) * frame_bytes, format == AUDIO_U8 ? 0x80 : 0);
  if (SDL_AudioStreamPut(stream.get(), silence.data(), static_cast<int>(silence.size())) != 0 ||
      SDL_AudioStreamFlush(stream.get()) != 0) {
    error = std::string("cannot convert its sound: ") + SDL_GetError();
    return std::nullopt;
  }
  Samples out(static_cast<size_t>(SDL_AudioStreamAvailable(stream.get())) / sizeof(int16_t));
  const int got = SDL_AudioStreamGet(stream.get(), out.data(), static_cast<int>(out.size() * sizeof(int16_t)));
  // The sound's own length at the new rate, rounded to nearest: 1000 frames from 22050 to 48000 Hz
  // give (48000000 + 11025) / 22050 = 2177. The product is taken in 64 bits so long sounds do not
  // overflow it.
  const uint64_t frames = (uint64_t{bytes / frame_bytes} * static_cast<uint64_t>(rate) + static_cast<uint64_t>(from / 2)) /
                          static_cast<uint64_t>(from);
  // Bytes become whole stereo frames before the cut and samples again after it, so the result
  // always has an even count. A negative `got` counts as zero.
  out.resize(std::min(static_cast<size_t>(std::max(got, 0)) / sizeof(int16_t) / 2, static_cast<size_t>(frames)) * 2);
  return out;
}

// Decoded 16-bit PCM in the source's own rate and channel count.
struct Pcm {
  // Raw bytes because both libraries write into byte buffers; the samples are in the machine's
  // byte order.
  std::vector<uint8_t> bytes;
  int channels = 0;
  // Stays 0 until a decoder reports a format: DecodeOgg then adopts the first one it meets, and
  // DecodeMp3 takes a 0 at the end as no audio found.
  int rate = 0;
};

// Compares frames, not bytes: at 44100 Hz stereo the limit is 300 * 44100 = 13230000 frames, or
// 52920000 bytes, and exactly that much still passes.
bool TooLong(size_t bytes, int channels, int rate) {
  return bytes / sizeof(int16_t) / static_cast<size_t>(std::max(channels, 1)) >
         static_cast<size_t>(kMaxSoundSeconds) * static_cast<size_t>(std::max(rate, 1));
}

std::string TooLongMessage() { return "longer than " + std::to_string(kMaxSoundSeconds) + " s"; }

// Whether every chunk after the RIFF header fits in the file. SDL's reader takes a chunk's size
// from the file and allocates it before reading, so a few bytes could claim gigabytes.
bool WavChunksFit(std::span<const uint8_t> b) {
  // The first chunk follows "RIFF", the size and "WAVE", four bytes each.
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const uint32_t length = b[at + 4] | b[at + 5] << 8 | b[at + 6] << 16 | static_cast<uint32_t>(b[at + 7]) << 24;
    // The loop condition guarantees at + 8 <= size, so this subtraction cannot wrap.
    if (length > b.size() - at - 8) return false;
    // Chunks are padded to an even length: one of 5 bytes moves on by 8 + 5 + 1 = 14. A missing
    // pad byte at the very end merely ends the loop.
    at += 8 + length + (length & 1);
  }
  return true;
}

std::optional<Samples> DecodeWav(std::span<const uint8_t> bytes, int rate, std::string& error) {
  if (!WavChunksFit(bytes)) {
    error = "the WAV file is cut off";
    return std::nullopt;
  }
  // The size fits an int because DecodeSound has refused anything larger.
  SDL_RWops* io = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!io) {
    error = SDL_GetError();
    return std::nullopt;
  }
  // A cut-off file is refused rather than played up to the cut; the RIFF size is not checked,
  // since some writers get it wrong.
  const char* before = SDL_GetHint(SDL_HINT_WAVE_TRUNCATION);
  // Copied because setting the hint may free the string SDL returned. The hint is process-wide, so
  // it is put back right after the load, before the result is looked at.
  const std::string saved = before ? before : "";
  SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "strict");
  SDL_AudioSpec spec{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  // The 1 makes SDL close `io` whether or not the load succeeds.
  const bool loaded = SDL_LoadWAV_RW(io, 1, &spec, &buffer, &length) != nullptr;
  SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, before ? saved.c_str() : nullptr);
  if (!loaded) {
    error = std::string("not a readable WAV file: ") + SDL_GetError();
    return std::nullopt;
  }
  std::optional<Samples> out;
  // TooLong assumes 16-bit samples, while a WAV may load as 8-bit, 32-bit or float, so the frame
  // size comes from the format.
  const size_t frame_bytes = SDL_AUDIO_BITSIZE(spec.format) / 8 * std::max<size_t>(spec.channels, 1);
  if (length / frame_bytes > static_cast<size_t>(kMaxSoundSeconds) * static_cast<size_t>(std::max(spec.freq, 1)))
    error = TooLongMessage();
  else
    out = ToStereo(buffer, length, spec.format, spec.channels, spec.freq, rate, error);
  SDL_FreeWAV(buffer);
  return out;
}

// libvorbisfile reads from memory through these.
struct MemoryReader {
  std::span<const uint8_t> bytes;
  size_t at = 0;

  static size_t Read(void* to, size_t size, size_t count, void* self) {
    auto& r = *static_cast<MemoryReader*>(self);
    if (size == 0) return 0;
    // Whole items only, as fread does; the position never passes the end, so the subtraction
    // cannot wrap.
    const size_t n = std::min(count, (r.bytes.size() - r.at) / size);
    std::memcpy(to, r.bytes.data() + r.at, n * size);
    r.at += n * size;
    return n;
  }
  static int Seek(void* self, ogg_int64_t offset, int whence) {
    auto& r = *static_cast<MemoryReader*>(self);
    const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(r.at)
                                                                          : static_cast<ogg_int64_t>(r.bytes.size());
    const ogg_int64_t to = base + offset;
    // The end itself is a valid target, since the library seeks there to find the length. A
    // refused seek leaves the position unchanged.
    if (to < 0 || to > static_cast<ogg_int64_t>(r.bytes.size())) return -1;
    r.at = static_cast<size_t>(to);
    return 0;
  }
  static long Tell(void* self) { return static_cast<long>(static_cast<MemoryReader*>(self)->at); }
};

// Whether the last Ogg page is whole and ends its stream: a file cut anywhere after its headers
// still opens and decodes up to the cut, so only the pages tell.
bool OggEndsWhole(std::span<const uint8_t> b) {
  size_t at = 0;
  bool ended = false;
  while (at < b.size()) {
    if (!StartsWith(b, at, "OggS")) {  // bytes between pages: look for the next one
      const uint8_t* next = static_cast<const uint8_t*>(memmem(b.data() + at + 1, b.size() - at - 1, "OggS", 4));
      // Stray bytes after the last page do not count as a cut; what that page said stands.
      if (!next) return ended;
      at = static_cast<size_t>(next - b.data());
      continue;
    }
    // A page has a 27-byte header whose last byte counts the segments, then one length byte per
    // segment, then the body. Two segments of 255 and 45 make a page of 27 + 2 + 300 = 329 bytes.
    if (b.size() < at + 27) return false;
    const size_t segments = b[at + 26];
    if (b.size() < at + 27 + segments) return false;
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += b[at + 27 + i];
    const size_t end = at + 27 + segments + body;
    if (end > b.size()) return false;
    // Bit 0x04 marks the end of a stream. Each page overwrites the answer, so the last one
    // decides.
    ended = (b[at + 5] & 0x04) != 0;
    at = end;
  }
  return ended;
}

std::optional<Samples> DecodeOgg(std::span<const uint8_t> bytes, int rate, std::string& error) {
  if (!OggEndsWhole(bytes)) {
    error = "the OGG stream is cut off";
    return std::nullopt;
  }
  MemoryReader reader{bytes};
  // No close callback: the bytes belong to the caller, and `reader` must outlive `file`.
  const ov_callbacks callbacks{&MemoryReader::Read, &MemoryReader::Seek, nullptr, &MemoryReader::Tell};
  OggVorbis_File file;
  if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0) {
    error = "not a readable OGG Vorbis stream";
    return std::nullopt;
  }
  Pcm pcm;
  char buffer[8192];
  for (;;) {
    int section = 0;
    // Asks for signed 16-bit samples in the machine's byte order, which is what ToStereo is told
    // below.
    const long got = ov_read(&file, buffer, sizeof buffer, SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &section);
    if (got == 0) break;
    if (got < 0) {
      error = "the OGG stream is damaged";
      break;
    }
    const vorbis_info* info = ov_info(&file, section);
    if (!info) {
      error = "the OGG stream is damaged";
      break;
    }
    // Chained streams may differ in rate or channels, but the collected bytes can carry only one
    // format.
    if (pcm.rate == 0) {
      pcm.rate = static_cast<int>(info->rate);
      pcm.channels = info->channels;
    } else if (pcm.rate != info->rate || pcm.channels != info->channels) {
      error = "the OGG stream changes its format midway";
      break;
    }
    pcm.bytes.insert(pcm.bytes.end(), buffer, buffer + got);
    if (TooLong(pcm.bytes.size(), pcm.channels, pcm.rate)) {
      error = TooLongMessage();
      break;
    }
  }
  // Errors in the loop break rather than return so that this runs; the text in `error` then tells
  // failure from a normal end.
  ov_clear(&file);
  if (!error.empty()) return std::nullopt;
  return ToStereo(pcm.bytes.data(), pcm.bytes.size(), AUDIO_S16SYS, pcm.channels, pcm.rate, rate, error);
}

struct Mpg123Deleter {
  void operator()(mpg123_handle* h) const { mpg123_delete(h); }
};

std::optional<Samples> DecodeMp3(std::span<const uint8_t> bytes, int rate, std::string& error) {
  int code = MPG123_OK;
  std::unique_ptr<mpg123_handle, Mpg123Deleter> handle(mpg123_new(nullptr, &code));
  if (!handle) {
    error = std::string("cannot start the MP3 decoder: ") + mpg123_plain_strerror(code);
    return std::nullopt;
  }
  mpg123_handle* mh = handle.get();
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // 16-bit output at the stream's own rate; the rate is converted with the other formats'.
  mpg123_format_none(mh);
  const long* rates = nullptr;
  size_t rate_count = 0;
  mpg123_rates(&rates, &rate_count);
  // Allowing both mono and stereo keeps the stream's own channel count instead of forcing a mix.
  for (size_t i = 0; i < rate_count; ++i) mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  if (mpg123_open_feed(mh) != MPG123_OK || mpg123_feed(mh, bytes.data(), bytes.size()) != MPG123_OK) {
    error = std::string("not a readable MP3 stream: ") + mpg123_strerror(mh);
    return std::nullopt;
  }
  Pcm pcm;
  unsigned char buffer[8192];
  for (;;) {
    size_t got = 0;
    code = mpg123_read(mh, buffer, sizeof buffer, &got);
    // The format is announced before its samples, so it is stored before any bytes are appended. A
    // repeat of the same format midway is accepted.
    if (code == MPG123_NEW_FORMAT) {
      long r = 0;
      int channels = 0, encoding = 0;
      mpg123_getformat(mh, &r, &channels, &encoding);
      if (!pcm.bytes.empty() && (r != pcm.rate || channels != pcm.channels)) {
        error = "the MP3 stream changes its format midway";
        return std::nullopt;
      }
      pcm.rate = static_cast<int>(r);
      pcm.channels = channels;
    }
    pcm.bytes.insert(pcm.bytes.end(), buffer, buffer + got);
    if (pcm.rate > 0 && TooLong(pcm.bytes.size(), pcm.channels, pcm.rate)) {
      error = TooLongMessage();
      return std::nullopt;
    }
    // Tested after the append because the final call may still deliver samples. The whole file was
    // fed at once, so a request for more means the end of the data.
    if (code == MPG123_NEED_MORE || code == MPG123_DONE) break;
    if (code != MPG123_OK && code != MPG123_NEW_FORMAT) {
      error = std::string("the MP3 stream is damaged: ") + mpg123_strerror(mh);
      return std::nullopt;
    }
  }
  // The stream's header tells its length when the encoder wrote one: a cut-off file falls short.
  const off_t expected = mpg123_length(mh);
  const off_t decoded = pcm.channels > 0 ? static_cast<off_t>(pcm.bytes.size() / 2 / static_cast<size_t>(pcm.channels)) : 0;
  // Both counts are samples per channel: 4608 bytes of stereo are 1152. Zero or a negative value
  // means no known length, and the check is passed over.
  if (expected > 0 && decoded < expected) {
    error = "the MP3 stream is cut off";
    return std::nullopt;
  }
  if (pcm.rate == 0) {
    error = "not a readable MP3 stream";
    return std::nullopt;
  }
  return ToStereo(pcm.bytes.data(), pcm.bytes.size(), AUDIO_S16SYS, pcm.channels, pcm.rate, rate, error);
}

}  // namespace

std::optional<std::vector<int16_t>> DecodeSound(std::span<const uint8_t> bytes, int rate, std::string& error) {
  error.clear();
  std::optional<Samples> out;
  if (bytes.empty()) error = "the file is empty";
  else if (bytes.size() > static_cast<size_t>(INT_MAX)) error = "the file is too large";
  else if (IsWav(bytes)) out = DecodeWav(bytes, rate, error);
  else if (IsOgg(bytes)) out = DecodeOgg(bytes, rate, error);
  else if (IsMp3(bytes)) out = DecodeMp3(bytes, rate, error);
  else error = "not a WAV, OGG or MP3 file";
  if (out && out->empty()) {
    error = "it holds no sound";
    out.reset();
  }
  return out;
}

std::optional<std::vector<uint8_t>> ReadSoundFile(const std::string& path, size_t limit, std::string& error) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) {
    error = "cannot open it";
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  uint8_t buffer[16384];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
    // Tested before appending, so the vector never outgrows `limit`; a file of exactly that size
    // is accepted.
    if (bytes.size() + got > limit) {
      error = "larger than " + std::to_string(limit >> 20) + " MiB";
      return std::nullopt;
    }
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  // fread answers 0 both at the end and on failure, and only this tells them apart. An empty file
  // gives an empty vector, which DecodeSound refuses.
  if (std::ferror(file.get())) {
    error = "cannot read it";
    return std::nullopt;
  }
  return bytes;
}

}  // namespace eng
