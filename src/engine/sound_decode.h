#pragma once
// Sound files decoded into 16-bit interleaved stereo at one rate, ready to mix: WAV (through SDL),
// OGG Vorbis (libvorbisfile) and MP3 (libmpg123), told apart by their first bytes, not by the
// file's name. Pure over the bytes given: no device and no global state.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace eng {

// The longest sound decoded, in seconds: a small file that claims hours of sound is refused
// instead of filling the memory.
inline constexpr int kMaxSoundSeconds = 300;

// Decodes a whole file held in memory into stereo frames at `rate` Hz. Answers none, with the
// reason in `error`, for an unknown format, a damaged or cut-off stream, or one with no sound.
std::optional<std::vector<int16_t>> DecodeSound(std::span<const uint8_t> bytes, int rate, std::string& error);

// Reads a file of at most `limit` bytes; none, with the reason in `error`, when it cannot.
std::optional<std::vector<uint8_t>> ReadSoundFile(const std::string& path, size_t limit, std::string& error);

}  // namespace eng
