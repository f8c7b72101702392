#include "engine/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/log.h"

namespace eng {
namespace {

// Seconds of sound in a chunk decoded into the device's format.
float LengthOf(const Mix_Chunk& chunk) {
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (!Mix_QuerySpec(&frequency, &format, &channels) || frequency <= 0 || channels <= 0) return 0;
  const int bytes_per_frame = static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * channels;
  return static_cast<float>(chunk.alen) / static_cast<float>(bytes_per_frame) / static_cast<float>(frequency);
}

}  // namespace

Audio::~Audio() { Close(); }

bool Audio::Open(int channels) {
  if (open_) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    LogError(std::string("audio: cannot start SDL audio: ") + SDL_GetError());
    return false;
  }
  audio_subsystem_ = true;
  const int wanted = MIX_INIT_OGG | MIX_INIT_MP3;
  if ((Mix_Init(wanted) & wanted) != wanted) LogWarn(std::string("audio: some decoders are missing: ") + Mix_GetError());
  if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, 2, kChunkSize) != 0) {
    LogError(std::string("audio: cannot open the audio device: ") + Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio_subsystem_ = false;
    return false;
  }
  open_ = true;
  set_channel_count(channels);
  ApplyMasterVolume();
  return true;
}

void Audio::Close() {
  if (open_) {
    Mix_HaltChannel(-1);
    playing_.clear();
    paused_.clear();
    Mix_CloseAudio();
    Mix_Quit();
    open_ = false;
  }
  if (audio_subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audio_subsystem_ = false;
}

std::shared_ptr<Clip> Audio::Load(const std::string& path) {
  if (!open_) return nullptr;
  Clip::ChunkPtr chunk(Mix_LoadWAV(path.c_str()));
  if (!chunk) {
    LogError("audio: cannot load sound " + path + ": " + Mix_GetError());
    return nullptr;
  }
  const float length = LengthOf(*chunk);
  return std::make_shared<Clip>(std::move(chunk), path, length);
}

int Audio::Play(const std::shared_ptr<Clip>& clip, int channel, int loops) {
  if (!open_ || !clip || (channel != -1 && !ValidChannel(channel))) return -1;
  const int started = Mix_PlayChannel(channel, clip->chunk(), std::max(loops, -1));
  if (started < 0) {
    LogDebug("audio: " + clip->name() + " not played: " + Mix_GetError());
    return -1;
  }
  playing_[static_cast<size_t>(started)] = clip;
  paused_[static_cast<size_t>(started)] = false;
  return started;
}

void Audio::Stop(int channel) {
  if (channel == -1 && open_) {
    Mix_HaltChannel(-1);
    std::fill(playing_.begin(), playing_.end(), nullptr);
    std::fill(paused_.begin(), paused_.end(), false);
  } else if (ValidChannel(channel)) {
    Mix_HaltChannel(channel);
    playing_[static_cast<size_t>(channel)].reset();
    paused_[static_cast<size_t>(channel)] = false;
  }
}

void Audio::SetPaused(int channel, bool paused) {
  if (channel == -1 && open_) {
    for (int c = 0; c < channel_count(); ++c) SetPaused(c, paused);
  } else if (ValidChannel(channel)) {
    paused ? Mix_Pause(channel) : Mix_Resume(channel);
    paused_[static_cast<size_t>(channel)] = paused && Mix_Playing(channel) != 0;
  }
}

void Audio::Pause(int channel) { SetPaused(channel, true); }

void Audio::Resume(int channel) { SetPaused(channel, false); }

bool Audio::IsPlaying(int channel) const { return ValidChannel(channel) && Mix_Playing(channel) != 0; }

bool Audio::IsPaused(int channel) const {
  return ValidChannel(channel) && paused_[static_cast<size_t>(channel)] && Mix_Playing(channel) != 0;
}

void Audio::set_channel_count(int channels) {
  if (!open_) return;
  channels = std::max(channels, 1);
  Mix_AllocateChannels(channels);
  playing_.resize(static_cast<size_t>(channels));
  paused_.resize(static_cast<size_t>(channels), false);
#if !SDL_MIXER_VERSION_ATLEAST(2, 6, 0)
  ApplyMasterVolume();  // new channels start at full volume
#endif
}

void Audio::set_master_volume(float volume) {
  master_volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  ApplyMasterVolume();
}

void Audio::ApplyMasterVolume() const {
  if (!open_) return;
  const int level = static_cast<int>(std::lround(master_volume_ * MIX_MAX_VOLUME));
#if SDL_MIXER_VERSION_ATLEAST(2, 6, 0)
  Mix_MasterVolume(level);
#else
  Mix_Volume(-1, level);
#endif
}

}  // namespace eng
