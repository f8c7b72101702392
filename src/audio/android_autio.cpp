/*
 * Plays two preloaded sounds on the lowest mixer channels, taken in turn. The first object made
 * becomes the shared one that the static Play reaches; later ones load their own clips but do not
 * replace it while it lives. With a null or closed device the clip slots stay empty, and PlayOwn
 * returns before it reaches the device.
 */
#include "audio/android_autio.h"

#include <filesystem>

#include "engine/audio.h"
#include "engine/log.h"

namespace {
AndroidAutio* g_instance = nullptr;
}  // namespace

AndroidAutio::AndroidAutio(eng::Audio* audio, const std::string& folder, std::function<bool()> soundOn)
    : audio_(audio), soundOn_(std::move(soundOn)) {
  if (audio_ && audio_->is_open()) {
    if (audio_->channel_count() < kStreams) audio_->set_channel_count(kStreams);
    audio_->ReserveChannels(kStreams);
    const auto load = [&](const char* file) {
      return audio_->Load((std::filesystem::path(folder) / file).string(), true);
    };
    sounds_[errorID] = load(kErrorFile);
    sounds_[flip_cardID] = load(kFlipCardFile);
  }
  if (!g_instance) g_instance = this;
}

AndroidAutio::~AndroidAutio() {
  if (audio_ && audio_->is_open())
    for (int c = 0; c < kStreams; ++c) audio_->Stop(c);
  if (g_instance == this) g_instance = nullptr;
}

AndroidAutio* AndroidAutio::Instance() { return g_instance; }

void AndroidAutio::Play(int id) {
  if (g_instance) g_instance->PlayOwn(id);
}

void AndroidAutio::PlayOwn(int id) {
  // Reset before the checks, so a refused sound reports -1 and not the channel of an earlier one.
  lastChannel_ = -1;
  if (soundOn_ && !soundOn_()) return;
  if (id < 0 || id >= 2 || !audio_ || !sounds_[id]) return;
  // Round the reserved channels: the oldest of them is the one cut when all four sound.
  const int channel = next_;
  next_ = (next_ + 1) % kStreams;
  lastChannel_ = audio_->Play(sounds_[id], channel);
}
