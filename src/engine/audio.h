#pragma once
// Sound playback on SDL's audio device through our own mixer: clips decoded into memory (WAV, OGG,
// MP3) in the device's one format, played on numbered channels, each at its own volume under one
// master volume. The device runs with a small buffer so short sounds start with little latency.
// When the device cannot be opened the failure is logged and every call does nothing. After two
// seconds without sound the device is closed, so an idle game has no audio thread waking; the
// next play opens it again in the same format (the decoded clips stay valid).
#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/mixer.h"

namespace eng {

// A sound decoded into the device's format: 16-bit interleaved stereo at Audio::kFrequency.
// Shared: the channel playing it keeps it alive until the channel is reused or stopped.
class Clip {
 public:
  Clip(std::vector<int16_t> samples, std::string name);

  // The file the clip was loaded from.
  const std::string& name() const { return name_; }
  // Playing time in seconds.
  float length() const { return length_; }
  // Left and right samples of each frame in turn.
  std::span<const int16_t> samples() const { return samples_; }
  size_t frames() const { return samples_.size() / 2; }

 private:
  std::vector<int16_t> samples_;
  std::string name_;
  float length_;
};

class Audio {
 public:
  static constexpr int kFrequency = 44100;
  static constexpr int kChunkSize = 512;
  static constexpr int kDefaultChannels = 16;
  // Seconds without sound after which the device is closed until the next play.
  static constexpr float kIdleSeconds = 2.0f;

  Audio() = default;
  // Stops every channel and closes the device.
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  // Opens the audio device (44100 Hz stereo) with `channels` mixing channels. Answers whether
  // sound is available; a failure is logged. Opening an open device changes nothing.
  bool Open(int channels = kDefaultChannels);
  // Stops every channel and closes the device; later calls do nothing until the next Open.
  void Close();
  bool is_open() const { return open_; }

  // Decodes a sound file; null (logged with the file's name and the reason) when it is missing,
  // unsupported, damaged or cut off, and null without a message while the device is closed (one
  // closed for idleness stays closed: decoding needs no device). `trim_lead` drops the
  // near-silent frames before the first audible one (the padding some encoders put first), for
  // sounds that must start the moment they are played.
  std::shared_ptr<Clip> Load(const std::string& path, bool trim_lead = false);
  // Starts the clip on `channel` (-1: the first free one), replacing what that channel played,
  // repeated `loops` more times (-1: until stopped). Answers the channel, or -1 when nothing
  // started (closed device, no clip, no free channel, channel out of range).
  int Play(const std::shared_ptr<Clip>& clip, int channel = -1, int loops = 0);
  // Keeps channels 0..count-1 out of the first-free choice of Play(clip, -1); they are played
  // only by number. Answers how many are reserved.
  int ReserveChannels(int count);
  // Stops a channel (-1: all of them).
  void Stop(int channel = -1);
  // Pauses or resumes a channel (-1: all of them). A paused channel still counts as playing.
  void Pause(int channel = -1);
  void Resume(int channel = -1);
  // Whether the channel has a sound that has not finished (paused or not).
  bool IsPlaying(int channel) const;
  bool IsPaused(int channel) const;

  int channel_count() const { return static_cast<int>(playing_.size()); }
  // Resizes the channel pool; channels beyond the new count are stopped.
  void set_channel_count(int channels);

  // One frame of `dt` seconds: closes the device once nothing has sounded for kIdleSeconds.
  void Tick(float dt);
  // Seconds until Tick would close the device if nothing sounds meanwhile (a frame loop that
  // sleeps while idle wakes for it, or its next Tick takes the whole sleep as its dt); none
  // while the device is closed.
  std::optional<float> idle_close_in() const {
    if (!open_ || suspended_) return std::nullopt;
    return kIdleSeconds > idle_ ? kIdleSeconds - idle_ : 0.0f;
  }
  // The device is closed for idleness; the next Play opens it again.
  bool suspended() const { return suspended_; }
  // Opens a device closed for idleness ahead of a sound that is likely to follow (a press whose
  // release may play one), so the reopening is not part of that sound's latency.
  void Prepare() { Wake(); }

  // Frames the mixer has produced since the device was (re)opened (kept after it closes), and
  // that count at the moment the last Play on `channel` was issued: the clip's first frame is
  // mixed at or after it. A driver may put silence of its own ahead of the first mixed frame.
  uint64_t mixed_frames() const { return mixed_frames_.load(); }
  uint64_t start_frame(int channel) const;

  // Master volume 0..1 for every channel; kept while the device is closed and applied on Open.
  float master_volume() const { return master_volume_; }
  void set_master_volume(float volume);
  // One channel's volume 0..1 (full until set), under the master volume; it stays with the
  // channel across plays and the idle close. 0 for a channel out of range.
  float channel_volume(int channel) const;
  void set_channel_volume(int channel, float volume);

 private:
  bool OpenDevice();
  // Stops every channel, then closes the device.
  void CloseDevice();
  void SetPaused(int channel, bool paused);
  bool Wake();
  void Suspend();
  bool AnyPlaying() const;
  // The device's callback, on the audio thread.
  static void MixInto(void* self, Uint8* stream, int bytes);
  bool ValidChannel(int channel) const { return open_ && channel >= 0 && channel < channel_count(); }
  // Holds the mixing thread off while the main thread changes the channels; nothing to hold
  // while the device is closed.
  class Locked;

  bool open_ = false;
  bool audio_subsystem_ = false;
  float master_volume_ = 1.0f;
  // The clip each channel last started, kept alive while it may still sound: the mixer holds
  // only its frames.
  std::vector<std::shared_ptr<Clip>> playing_;
  std::vector<uint64_t> start_frames_;
  Mixer mixer_;
  int reserved_ = 0;
  SDL_AudioDeviceID device_ = 0;
  bool suspended_ = false;
  float idle_ = 0;
  std::atomic<uint64_t> mixed_frames_{0};
};

}  // namespace eng
