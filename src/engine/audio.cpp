#include "engine/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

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

// Frames before the first one whose sample passes `threshold` (of full scale).
size_t LeadFrames(const Mix_Chunk& chunk, float threshold) {
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (!Mix_QuerySpec(&frequency, &format, &channels) || format != AUDIO_S16SYS || channels <= 0) return 0;
  const auto* samples = reinterpret_cast<const Sint16*>(chunk.abuf);
  const size_t count = chunk.alen / sizeof(Sint16);
  const int limit = static_cast<int>(threshold * 32767);
  for (size_t i = 0; i < count; ++i)
    if (std::abs(static_cast<int>(samples[i])) > limit) return i / static_cast<size_t>(channels);
  return 0;
}

// Drops the frames before the first audible one, in place; the buffer keeps its allocation.
void TrimLead(Mix_Chunk& chunk) {
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  if (!Mix_QuerySpec(&frequency, &format, &channels)) return;
  const size_t frame_bytes = static_cast<size_t>(SDL_AUDIO_BITSIZE(format) / 8) * static_cast<size_t>(channels);
  const size_t lead = LeadFrames(chunk, 0.002f) * frame_bytes;
  if (lead == 0 || lead >= chunk.alen) return;
  std::memmove(chunk.abuf, chunk.abuf + lead, chunk.alen - lead);
  chunk.alen -= static_cast<Uint32>(lead);
}

}  // namespace

Audio::~Audio() { Close(); }

void Audio::CountMixed(void* self, Uint8*, int bytes) {
  // Runs on the audio thread: 16-bit stereo frames.
  static_cast<Audio*>(self)->mixed_frames_ += static_cast<uint64_t>(bytes) / 4;
}

// The same format every time, so clips decoded for one opening play unchanged after the next.
bool Audio::OpenDevice() {
  if (Mix_OpenAudioDevice(kFrequency, AUDIO_S16SYS, 2, kChunkSize, nullptr, 0) != 0) return false;
  mixed_frames_ = 0;
  // The mixer does not tell its device; it is the one device open in this process.
  device_ = 0;
  for (SDL_AudioDeviceID id = 1; id < 64 && !device_; ++id)
    if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) device_ = id;
  Mix_SetPostMix(&Audio::CountMixed, this);
  return true;
}

bool Audio::Open(int channels) {
  if (open_) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    LogError(std::string("audio: cannot start SDL audio: ") + SDL_GetError());
    return false;
  }
  audio_subsystem_ = true;
  const int wanted = MIX_INIT_OGG | MIX_INIT_MP3;
  if ((Mix_Init(wanted) & wanted) != wanted) LogWarn(std::string("audio: some decoders are missing: ") + Mix_GetError());
  if (!OpenDevice()) {
    LogError(std::string("audio: cannot open the audio device: ") + Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio_subsystem_ = false;
    return false;
  }
  open_ = true;
  suspended_ = false;
  idle_ = 0;
  set_channel_count(channels);
  ApplyMasterVolume();
  return true;
}

bool Audio::Wake() {
  if (!suspended_) return open_;
  if (!OpenDevice()) {
    LogError(std::string("audio: cannot open the audio device again: ") + Mix_GetError());
    return false;
  }
  suspended_ = false;
  idle_ = 0;
  Mix_AllocateChannels(channel_count());
  Mix_ReserveChannels(reserved_);
  ApplyMasterVolume();
  LogDebug("audio: device opened again");
  return true;
}

void Audio::Suspend() {
  Mix_HaltChannel(-1);
  Mix_CloseAudio();
  // After the close, so every buffer the device was given is counted.
  Mix_SetPostMix(nullptr, nullptr);
  std::fill(playing_.begin(), playing_.end(), nullptr);
  std::fill(paused_.begin(), paused_.end(), false);
  suspended_ = true;
  LogDebug("audio: nothing sounded for a while; device closed until the next sound");
}

bool Audio::AnyPlaying() const {
  if (!open_ || suspended_) return false;
  return Mix_Playing(-1) > 0;
}

void Audio::Tick(float dt) {
  if (!open_ || suspended_) return;
  idle_ = AnyPlaying() ? 0.0f : idle_ + std::max(dt, 0.0f);
  if (idle_ >= kIdleSeconds) Suspend();
}

uint64_t Audio::start_frame(int channel) const {
  return channel >= 0 && channel < static_cast<int>(start_frames_.size()) ? start_frames_[static_cast<size_t>(channel)] : 0;
}

int Audio::ReserveChannels(int count) {
  reserved_ = std::clamp(count, 0, std::max(channel_count(), 0));
  if (open_ && !suspended_) reserved_ = Mix_ReserveChannels(reserved_);
  return reserved_;
}

void Audio::Close() {
  if (open_) {
    if (!suspended_) {
      Mix_HaltChannel(-1);
      Mix_CloseAudio();
      Mix_SetPostMix(nullptr, nullptr);
    }
    playing_.clear();
    paused_.clear();
    start_frames_.clear();
    Mix_Quit();
    open_ = false;
    suspended_ = false;
    reserved_ = 0;
  }
  if (audio_subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audio_subsystem_ = false;
}

std::shared_ptr<Clip> Audio::Load(const std::string& path, bool trim_lead) {
  if (!open_) return nullptr;
  // Decoding needs the device's format, which an open device gives.
  if (suspended_ && !Wake()) return nullptr;
  idle_ = 0;
  Clip::ChunkPtr chunk(Mix_LoadWAV(path.c_str()));
  if (!chunk) {
    LogError("audio: cannot load sound " + path + ": " + Mix_GetError());
    return nullptr;
  }
  if (trim_lead) TrimLead(*chunk);
  const float length = LengthOf(*chunk);
  return std::make_shared<Clip>(std::move(chunk), path, length);
}

int Audio::Play(const std::shared_ptr<Clip>& clip, int channel, int loops) {
  if (!open_ || !clip || (channel != -1 && (channel < 0 || channel >= channel_count()))) return -1;
  if (suspended_ && !Wake()) return -1;
  idle_ = 0;
  // Under the device's lock, so the mixed count read is the one the clip starts from.
  if (device_) SDL_LockAudioDevice(device_);
  const int started = Mix_PlayChannel(channel, clip->chunk(), std::max(loops, -1));
  const uint64_t at = mixed_frames_.load();
  if (device_) SDL_UnlockAudioDevice(device_);
  if (started < 0) {
    LogDebug("audio: " + clip->name() + " not played: " + Mix_GetError());
    return -1;
  }
  playing_[static_cast<size_t>(started)] = clip;
  paused_[static_cast<size_t>(started)] = false;
  start_frames_[static_cast<size_t>(started)] = at;
  return started;
}

void Audio::Stop(int channel) {
  if (suspended_) return;  // nothing sounds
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
  if (suspended_) return;
  if (channel == -1 && open_) {
    for (int c = 0; c < channel_count(); ++c) SetPaused(c, paused);
  } else if (ValidChannel(channel)) {
    paused ? Mix_Pause(channel) : Mix_Resume(channel);
    paused_[static_cast<size_t>(channel)] = paused && Mix_Playing(channel) != 0;
  }
}

void Audio::Pause(int channel) { SetPaused(channel, true); }

void Audio::Resume(int channel) { SetPaused(channel, false); }

bool Audio::IsPlaying(int channel) const { return !suspended_ && ValidChannel(channel) && Mix_Playing(channel) != 0; }

bool Audio::IsPaused(int channel) const {
  return !suspended_ && ValidChannel(channel) && paused_[static_cast<size_t>(channel)] && Mix_Playing(channel) != 0;
}

void Audio::set_channel_count(int channels) {
  if (!open_) return;
  channels = std::max(channels, 1);
  if (!suspended_) Mix_AllocateChannels(channels);
  playing_.resize(static_cast<size_t>(channels));
  paused_.resize(static_cast<size_t>(channels), false);
  start_frames_.resize(static_cast<size_t>(channels), 0);
  reserved_ = std::min(reserved_, channels);
#if !SDL_MIXER_VERSION_ATLEAST(2, 6, 0)
  ApplyMasterVolume();  // new channels start at full volume
#endif
}

void Audio::set_master_volume(float volume) {
  master_volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
  ApplyMasterVolume();
}

void Audio::ApplyMasterVolume() const {
  if (!open_ || suspended_) return;
  const int level = static_cast<int>(std::lround(master_volume_ * MIX_MAX_VOLUME));
#if SDL_MIXER_VERSION_ATLEAST(2, 6, 0)
  Mix_MasterVolume(level);
#else
  Mix_Volume(-1, level);
#endif
}

}  // namespace eng
