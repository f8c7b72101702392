/*
 * Runs sound steps from queues, each queue on a mixer channel of its own. A call on the manager
 * picks a player and queues a step; the first step on an idle player starts a coroutine that waits
 * out the delay, calls the action or starts the clip, and goes on until the queue is empty.
 * current_ tells whether a player is busy, and run_ is raised on each start and stop so that an
 * outdated coroutine can see it must end.
 */
#include "audio/audio_manager.h"

#include <cmath>

#include "engine/audio.h"
#include "engine/log.h"

namespace {
AudioManager* g_instance = nullptr;
}  // namespace

// --- Soundplayer ---

AudioManager::Soundplayer::~Soundplayer() {
  ++run_;
  if (current_ && current_ != kStarting) manager.tasks_.Stop(current_);
}

AudioManager::Soundplayer& AudioManager::Soundplayer::Play(ClipPtr clip, float delay) {
  // NaN is treated like a negative delay: Stop drops the sounding clip and the queued steps, then
  // the new step goes in with no delay.
  if (delay < 0 || std::isnan(delay)) {
    Stop();
    delay = 0;
  }
  Step step;
  step.delay = delay;
  step.play = true;
  step.clip = std::move(clip);
  return Queue(std::move(step));
}

AudioManager::Soundplayer& AudioManager::Soundplayer::Play(int index, float delay) {
  return Play(manager.GetClip(index), delay);
}

AudioManager::Soundplayer& AudioManager::Soundplayer::Do(std::function<void()> callBack, float delay) {
  Step step;
  step.delay = std::isnan(delay) ? 0 : delay;
  step.action = std::move(callBack);
  return Queue(std::move(step));
}

AudioManager::Soundplayer& AudioManager::Soundplayer::Queue(Step step) {
  queue.push_back(std::move(step));
  if (!current_) {
    // Marked running before the task's first run, which may already empty the queue.
    const uint64_t run = ++run_;
    current_ = kStarting;
    const eng::TaskId id = manager.tasks_.Start(&manager.node(), Run(run));
    // A task that ended (or was stopped) at once has cleared current_ already.
    if (current_ == kStarting && run_ == run) current_ = id;
  }
  return *this;
}

// `run` tells this run from a later one: once the player was stopped (perhaps by a step's own
// action) the old run ends at its next look instead of taking the new run's steps.
eng::Task AudioManager::Soundplayer::Run(uint64_t run) {
  while (run_ == run && !queue.empty()) {
    // Taken out before it runs, since its action may queue more steps or call Stop, which clears
    // the queue.
    Step step = std::move(queue.front());
    queue.pop_front();
    remaining_ = step.delay;
    while (remaining_ > 0) {
      co_await eng::NextFrame();
      if (run_ != run) co_return;
      // A delay of 1 s at 0.4 s a frame goes 0.6, 0.2, -0.2 and ends on the third frame; the
      // overshoot is not taken off the next step's delay.
      if (!isPause) remaining_ -= manager.tasks_.delta();
    }
    if (!step.play) {
      if (step.action) step.action();
      continue;
    }
    StartSource(step.clip);
    // Waits at least one frame, so a step with no clip or no device still takes a turn and ends.
    // While paused, isPause alone holds the step open, whatever the channel reports.
    do {
      co_await eng::NextFrame();
      if (run_ != run) co_return;
    } while (isPause || SourcePlaying());
    playing = false;
  }
  // A newer run may own current_ by now; clearing it then would make a busy player look idle.
  if (run_ == run) current_ = 0;
}

void AudioManager::Soundplayer::StartSource(const ClipPtr& clip) {
  playing = true;
  if (manager.audio_ && clip) manager.audio_->Play(clip, channel_);
}

bool AudioManager::Soundplayer::SourcePlaying() const {
  return manager.audio_ && manager.audio_->IsPlaying(channel_);
}

void AudioManager::Soundplayer::Stop() {
  if (!current_) return;
  isPause = false;
  if (playing) {
    playing = false;
    if (manager.audio_) manager.audio_->Stop(channel_);
  }
  queue.clear();
  const eng::TaskId id = current_;
  // Made idle before the task is stopped. With kStarting there is no id to stop yet, and the
  // raised run_ ends that task at its next check instead.
  current_ = 0;
  ++run_;
  if (id != kStarting) manager.tasks_.Stop(id);
}

void AudioManager::Soundplayer::Pasue() {
  if (!current_ || isPause) return;
  isPause = true;
  if (SourcePlaying()) {
    manager.audio_->Pause(channel_);
    playing = true;
  }
}

void AudioManager::Soundplayer::UnPause() {
  if (!isPause) return;
  isPause = false;
  if (playing && manager.audio_) manager.audio_->Resume(channel_);
}

// --- AudioManager ---

AudioManager::AudioManager(eng::Audio* audio, eng::TaskRunner& tasks, std::vector<ClipPtr> clips, int firstChannel)
    : audio_(audio), tasks_(tasks), clips(std::move(clips)), firstChannel_(firstChannel), nextChannel_(firstChannel) {
  if (!g_instance) g_instance = this;
}

AudioManager::~AudioManager() {
  // The players' tasks refer to them: stop those before the players go.
  list.clear();
  dictionary.clear();
  if (g_instance == this) g_instance = nullptr;
}

AudioManager* AudioManager::Instance() { return g_instance; }

std::unique_ptr<AudioManager::Soundplayer> AudioManager::NewPlayer() {
  const int channel = nextChannel_++;
  // Channel numbers count up and are not given back: with firstChannel 4 the first player gets
  // channel 4, so the device needs 5 channels.
  if (audio_ && audio_->is_open() && audio_->channel_count() <= channel) audio_->set_channel_count(channel + 1);
  return std::make_unique<Soundplayer>(*this, channel);
}

AudioManager::Soundplayer& AudioManager::Play(ClipPtr clip, float delay) {
  // A paused player still counts as running and is passed over, so the new clip does not end up
  // waiting in its queue.
  for (const auto& player : list)
    if (!player->IsRun()) return player->Play(std::move(clip), delay);
  list.push_back(NewPlayer());
  return list.back()->Play(std::move(clip), delay);
}

AudioManager::Soundplayer& AudioManager::Play(int index, float delay) { return Play(GetClip(index), delay); }

AudioManager::Soundplayer& AudioManager::Play(const std::string& name, ClipPtr clip, float delay) {
  auto it = dictionary.find(name);
  // The same name means the same queue, so a second clip waits for the first to end unless its
  // delay is negative.
  if (it == dictionary.end()) it = dictionary.emplace(name, NewPlayer()).first;
  return it->second->Play(std::move(clip), delay);
}

AudioManager::Soundplayer& AudioManager::Play(const std::string& name, int index, float delay) {
  return Play(name, GetClip(index), delay);
}

AudioManager::Soundplayer& AudioManager::GetPlayer(const std::string& name) {
  auto it = dictionary.find(name);
  if (it == dictionary.end()) {
    eng::LogWarn("not find and creat soound player: " + name);
    it = dictionary.emplace(name, NewPlayer()).first;
  }
  return *it->second;
}

AudioManager::ClipPtr AudioManager::GetClip(int index) const {
  if (index < 0 || index >= static_cast<int>(clips.size())) {
    eng::LogError("音效资源下标超出范围 (" + std::to_string(index) + ")");
    return nullptr;
  }
  return clips[static_cast<size_t>(index)];
}

float AudioManager::GetClipLength(int index) const {
  const ClipPtr clip = GetClip(index);
  return clip ? clip->length() : 0.0f;
}

template <typename F>
void AudioManager::ForEachPlayer(F f) {
  for (const auto& player : list) f(*player);
  for (const auto& [name, player] : dictionary) f(*player);
}

void AudioManager::PauseAll() {
  ForEachPlayer([](Soundplayer& p) { p.Pasue(); });
}

void AudioManager::UnPauseAll() {
  ForEachPlayer([](Soundplayer& p) { p.UnPause(); });
}

void AudioManager::StopAll() {
  ForEachPlayer([](Soundplayer& p) { p.Stop(); });
}
