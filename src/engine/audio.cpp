#include "engine/audio.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/log.h"
#include "engine/sound_decode.h"

namespace eng {
namespace {

// A sound file larger than this is not read: the game's clips are a few kilobytes.
constexpr size_t kMaxSoundFileBytes = size_t{64} << 20;

// Frames before the first one with a sample past `threshold` (of full scale).
size_t LeadFrames(std::span<const int16_t> samples, float threshold) {
  const int limit = static_cast<int>(threshold * 32767);
  for (size_t i = 0; i < samples.size(); ++i)
    if (std::abs(static_cast<int>(samples[i])) > limit) return i / 2;
  return 0;
}

// Drops the frames before the first audible one.
void TrimLead(std::vector<int16_t>& samples) {
  const size_t lead = LeadFrames(samples, 0.002f) * 2;
  if (lead == 0 || lead >= samples.size()) return;
  samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(lead));
}

}  // namespace

Clip::Clip(std::vector<int16_t> samples, std::string name)
    : samples_(std::move(samples)),
      name_(std::move(name)),
      length_(static_cast<float>(samples_.size() / 2) / static_cast<float>(Audio::kFrequency)) {}

class Audio::Locked {
 public:
  explicit Locked(SDL_AudioDeviceID device) : device_(device) {
    if (device_) SDL_LockAudioDevice(device_);
  }
  ~Locked() {
    if (device_) SDL_UnlockAudioDevice(device_);
  }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  SDL_AudioDeviceID device_;
};

Audio::~Audio() { Close(); }

void Audio::MixInto(void* self, Uint8* stream, int bytes) {
  auto& audio = *static_cast<Audio*>(self);
  const size_t frames = static_cast<size_t>(std::max(bytes, 0)) / 4;  // 16-bit stereo
  audio.mixer_.Mix(reinterpret_cast<int16_t*>(stream), frames);
  audio.mixed_frames_ += frames;
}

// The same format every time, so clips decoded for one opening play unchanged after the next;
// SDL converts if the hardware wants another.
bool Audio::OpenDevice() {
  SDL_AudioSpec want{};
  want.freq = kFrequency;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kChunkSize;
  want.callback = &Audio::MixInto;
  want.userdata = this;
  SDL_AudioSpec got{};
  mixed_frames_ = 0;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
  if (!device_) return false;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void Audio::CloseDevice() {
  {
    Locked lock(device_);
    mixer_.Halt(-1);
  }
  // Waits for the mixing thread to end: every buffer it made is counted.
  SDL_CloseAudioDevice(device_);
  device_ = 0;
}

bool Audio::Open(int channels) {
  if (open_) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    LogError(std::string("audio: cannot start SDL audio: ") + SDL_GetError());
    return false;
  }
  audio_subsystem_ = true;
  if (!OpenDevice()) {
    LogError(std::string("audio: cannot open the audio device: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio_subsystem_ = false;
    return false;
  }
  open_ = true;
  suspended_ = false;
  idle_ = 0;
  set_channel_count(channels);
  return true;
}

bool Audio::Wake() {
  if (!suspended_) return open_;
  if (!OpenDevice()) {
    LogError(std::string("audio: cannot open the audio device again: ") + SDL_GetError());
    return false;
  }
  suspended_ = false;
  idle_ = 0;
  LogDebug("audio: device opened again");
  return true;
}

void Audio::Suspend() {
  CloseDevice();
  std::fill(playing_.begin(), playing_.end(), nullptr);
  suspended_ = true;
  LogDebug("audio: nothing sounded for a while; device closed until the next sound");
}

bool Audio::AnyPlaying() const {
  if (!open_ || suspended_) return false;
  Locked lock(device_);
  return mixer_.AnyPlaying();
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
  return reserved_;
}

void Audio::Close() {
  if (open_) {
    if (!suspended_) CloseDevice();
    playing_.clear();
    start_frames_.clear();
    std::vector<Mixer::Voice> none;
    mixer_.Swap(none);
    open_ = false;
    suspended_ = false;
    reserved_ = 0;
  }
  if (audio_subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audio_subsystem_ = false;
}

std::shared_ptr<Clip> Audio::Load(const std::string& path, bool trim_lead) {
  if (!open_) return nullptr;
  // The format is fixed, so decoding needs no device: one closed for idleness stays closed.
  std::string error;
  std::optional<std::vector<int16_t>> samples;
  if (const auto bytes = ReadSoundFile(path, kMaxSoundFileBytes, error))
    samples = DecodeSound(*bytes, kFrequency, error);
  if (!samples) {
    LogError("audio: cannot load sound " + path + ": " + error);
    return nullptr;
  }
  if (trim_lead) TrimLead(*samples);
  samples->shrink_to_fit();
  return std::make_shared<Clip>(std::move(*samples), path);
}

int Audio::Play(const std::shared_ptr<Clip>& clip, int channel, int loops) {
  if (!open_ || !clip || (channel != -1 && (channel < 0 || channel >= channel_count()))) return -1;
  if (suspended_ && !Wake()) return -1;
  idle_ = 0;
  int started = -1;
  uint64_t at = 0;
  {
    // The mixed count read under the lock is the one the clip starts from.
    Locked lock(device_);
    const int c = channel == -1 ? mixer_.FirstFree(reserved_) : channel;
    if (c >= 0 && mixer_.Start(c, clip->samples().data(), clip->frames(), loops)) started = c;
    at = mixed_frames_.load();
  }
  if (started < 0) {
    LogDebug("audio: " + clip->name() + " not played: " + (channel == -1 ? "no free channel" : "no sound in it"));
    return -1;
  }
  // After the lock: the clip this replaces may be freed here, never on the mixing thread.
  playing_[static_cast<size_t>(started)] = clip;
  start_frames_[static_cast<size_t>(started)] = at;
  return started;
}

void Audio::Stop(int channel) {
  if (suspended_) return;  // nothing sounds
  if (channel == -1 && open_) {
    {
      Locked lock(device_);
      mixer_.Halt(-1);
    }
    std::fill(playing_.begin(), playing_.end(), nullptr);
  } else if (ValidChannel(channel)) {
    {
      Locked lock(device_);
      mixer_.Halt(channel);
    }
    playing_[static_cast<size_t>(channel)].reset();
  }
}

void Audio::SetPaused(int channel, bool paused) {
  if (suspended_) return;
  if (channel == -1 && open_) {
    Locked lock(device_);
    for (int c = 0; c < channel_count(); ++c) mixer_.SetPaused(c, paused);
  } else if (ValidChannel(channel)) {
    Locked lock(device_);
    mixer_.SetPaused(channel, paused);
  }
}

void Audio::Pause(int channel) { SetPaused(channel, true); }

void Audio::Resume(int channel) { SetPaused(channel, false); }

bool Audio::IsPlaying(int channel) const {
  if (suspended_ || !ValidChannel(channel)) return false;
  Locked lock(device_);
  return mixer_.Playing(channel);
}

bool Audio::IsPaused(int channel) const {
  if (suspended_ || !ValidChannel(channel)) return false;
  Locked lock(device_);
  return mixer_.Paused(channel);
}

void Audio::set_channel_count(int channels) {
  if (!open_) return;
  channels = std::max(channels, 1);
  // Room made first, so the mixing thread is held off only for a copy that allocates nothing;
  // the channels dropped stop with it, and their clips are released after it.
  const auto count = static_cast<size_t>(channels);
  std::vector<Mixer::Voice> voices;
  voices.reserve(std::max(count, mixer_.voices().size()));
  {
    Locked lock(device_);
    voices = mixer_.voices();
    voices.resize(count);
    mixer_.Swap(voices);
  }
  playing_.resize(static_cast<size_t>(channels));
  start_frames_.resize(static_cast<size_t>(channels), 0);
  reserved_ = std::min(reserved_, channels);
}

void Audio::set_master_volume(float volume) {
  master_volume_ = Mixer::Clamp(volume);
  Locked lock(device_);
  mixer_.SetMaster(master_volume_);
}

float Audio::channel_volume(int channel) const { return mixer_.Volume(channel); }

void Audio::set_channel_volume(int channel, float volume) {
  Locked lock(device_);
  mixer_.SetVolume(channel, volume);
}

}  // namespace eng
