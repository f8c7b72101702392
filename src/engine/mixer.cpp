/*
 * Sums the playing voices into interleaved 16-bit stereo, block by block, with gains in 15-bit
 * fixed point. Start points a voice at the caller's frames, and Mix then moves each unpaused voice
 * on until MixVoice runs out of clip and repeats and calls Silence. A null frames pointer is the
 * sign of an idle channel, which Playing, FirstFree and Mix rely on.
 */
#include "engine/mixer.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {
// Gains in fixed point: full volume passes a sample through unchanged.
constexpr int kGainBits = 15;
// With volumes capped at 1 by Clamp, a gain is at most 32768 and a sample times it at most 2^30 in
// size, which fits int32_t.
constexpr int32_t kUnity = 1 << kGainBits;
// Frames summed at once in a buffer on the stack.
constexpr size_t kBlock = 256;
}  // namespace

void Mixer::Silence(Voice& v) {
  // Nothing playing; the channel's volume stays with it.
  v = Voice{.volume = v.volume};
}

// NaN needs its own test because std::clamp would hand it back, and Mix could not round it to a
// gain.
float Mixer::Clamp(float volume) { return std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f); }

bool Mixer::Start(int channel, const int16_t* frames, size_t count, int loops) {
  if (!Valid(channel) || !frames || count == 0) return false;
  Voice& v = voices_[static_cast<size_t>(channel)];
  v.frames = frames;
  v.count = count;
  v.position = 0;
  v.loops = std::max(loops, -1);
  v.paused = false;
  return true;
}

int Mixer::FirstFree(int first) const {
  for (int c = std::max(first, 0); c < channel_count(); ++c)
    if (!Playing(c)) return c;
  return -1;
}

void Mixer::Halt(int channel) {
  if (channel == -1) {
    for (int c = 0; c < channel_count(); ++c) Halt(c);
  } else if (Valid(channel)) {
    Silence(voices_[static_cast<size_t>(channel)]);
  }
}

void Mixer::SetPaused(int channel, bool paused) {
  if (!Valid(channel)) return;
  voices_[static_cast<size_t>(channel)].paused = paused && Playing(channel);
}

bool Mixer::Playing(int channel) const { return Valid(channel) && voices_[static_cast<size_t>(channel)].frames; }

bool Mixer::Paused(int channel) const { return Playing(channel) && voices_[static_cast<size_t>(channel)].paused; }

bool Mixer::AnyPlaying() const {
  return std::any_of(voices_.begin(), voices_.end(), [](const Voice& v) { return v.frames != nullptr; });
}

void Mixer::SetVolume(int channel, float volume) {
  if (Valid(channel)) voices_[static_cast<size_t>(channel)].volume = Clamp(volume);
}

float Mixer::Volume(int channel) const { return Valid(channel) ? voices_[static_cast<size_t>(channel)].volume : 0.0f; }

void Mixer::MixVoice(Voice& v, int32_t gain, int32_t* sum, size_t frames) {
  size_t done = 0;
  // Start refuses empty clips, so each pass moves on by at least one frame. With 100 frames, loops
  // at 1 and 256 wanted, it adds 100 and 100 again, then Silence clears frames and the last 56
  // stay as they were.
  while (done < frames && v.frames) {
    const size_t n = std::min(frames - done, v.count - v.position);
    const int16_t* from = v.frames + 2 * v.position;
    int32_t* to = sum + 2 * done;
    if (gain == kUnity) {
      for (size_t i = 0; i < 2 * n; ++i) to[i] += from[i];
    } else {
      for (size_t i = 0; i < 2 * n; ++i) to[i] += (from[i] * gain) >> kGainBits;
    }
    done += n;
    v.position += n;
    if (v.position < v.count) continue;
    if (v.loops == 0) {
      Silence(v);
    } else {
      if (v.loops > 0) --v.loops;
      v.position = 0;
    }
  }
}

void Mixer::Mix(int16_t* out, size_t frames) {
  int32_t sum[2 * kBlock];
  for (size_t at = 0; at < frames; at += kBlock) {
    const size_t n = std::min(kBlock, frames - at);
    std::fill(sum, sum + 2 * n, 0);
    for (Voice& v : voices_) {
      if (!v.frames || v.paused) continue;
      // A silent channel still moves on, so it ends when it would have been heard to.
      MixVoice(v, static_cast<int32_t>(std::lround(v.volume * master_ * kUnity)), sum, n);
    }
    int16_t* to = out + 2 * at;
    // Clipping waits until every voice is in the sum, so 30000 + 10000 - 15000 comes out as 25000
    // rather than 17767.
    for (size_t i = 0; i < 2 * n; ++i) to[i] = static_cast<int16_t>(std::clamp(sum[i], -32768, 32767));
  }
}

}  // namespace eng
