#pragma once
// The game's sounds, synthesised from noise and tones, written as WAV and encoded to OGG or MP3.
#include <filesystem>
#include <string>
#include <vector>

namespace artbuild {

struct Clip {
  int rate = 44100;
  std::vector<float> samples;  // mono, -1..1
};

// Known recipes: "deal" (a run of dealt cards), "card" (one card slid and snapped), "error"
// (a soft falling two-note tone). Throws on an unknown name.
Clip Synthesize(const std::string& recipe);

void WriteWav(const Clip& clip, const std::filesystem::path& file);

// Writes the clip in the format of the file's extension (.wav, .ogg through oggenc, .mp3 through
// lame); throws when the encoder is missing or fails.
void WriteSound(const Clip& clip, const std::filesystem::path& file);

}  // namespace artbuild
