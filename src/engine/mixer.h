#pragma once
// The mixing of numbered channels into 16-bit stereo: each channel plays one clip's frames from
// its start, repeated a number of times, at its own volume under one master volume. Not locked:
// its owner calls it from the audio callback and from the main thread under the device's lock.
// Mixing neither allocates nor frees; the frames a channel plays belong to whoever started it
// and must outlive the channel's use of them.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace eng {

class Mixer {
 public:
  // One channel's state; a clip of no frames is nothing playing.
  struct Voice {
    const int16_t* frames = nullptr;  // interleaved stereo
    size_t count = 0;                 // frames
    size_t position = 0;
    int loops = 0;  // plays still to come after this one; -1: until stopped
    bool paused = false;
    float volume = 1.0f;
  };

  int channel_count() const { return static_cast<int>(voices_.size()); }
  // The voices as they are, to resize away from the mixing thread and hand back with Swap.
  const std::vector<Voice>& voices() const { return voices_; }
  void Swap(std::vector<Voice>& voices) { voices_.swap(voices); }

  // Starts `count` stereo frames on `channel`, unpaused, from their first frame; `loops` more
  // times after that (-1: until stopped). The channel's volume is kept. False for a channel out
  // of range or no frames.
  bool Start(int channel, const int16_t* frames, size_t count, int loops);
  // The first channel from `first` on that plays nothing (a paused one plays), or -1.
  int FirstFree(int first) const;
  // Stops a channel (-1: every channel).
  void Halt(int channel);
  // Pausing a channel that plays nothing does nothing.
  void SetPaused(int channel, bool paused);
  bool Playing(int channel) const;
  bool Paused(int channel) const;
  bool AnyPlaying() const;
  // Volumes 0..1 (out of range clamped, NaN as 0).
  void SetVolume(int channel, float volume);
  float Volume(int channel) const;
  void SetMaster(float volume) { master_ = Clamp(volume); }
  float master() const { return master_; }

  // Writes `frames` stereo frames of every unpaused channel's sound, summed and clipped, and
  // moves the channels on; silence when nothing plays.
  void Mix(int16_t* out, size_t frames);

  static float Clamp(float volume);

 private:
  bool Valid(int channel) const { return channel >= 0 && channel < channel_count(); }
  static void MixVoice(Voice& v, int32_t gain, int32_t* sum, size_t frames);
  static void Silence(Voice& v);

  std::vector<Voice> voices_;
  float master_ = 1.0f;
};

}  // namespace eng
