#pragma once
// The game's general sound player over the engine's audio: a table of clips, anonymous players
// that are reused once idle, named players kept by name, queued plays and actions each after a
// delay, and pause, resume and stop of every player at once. Each player owns one mixer channel
// and runs its queue as a task resumed once per frame; delays stand still while it is paused.
// Without an audio device every call still runs its queue and timing, silently.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/handle.h"
#include "engine/node.h"
#include "engine/task.h"

namespace eng {
class Audio;
class Clip;
}  // namespace eng

class AudioManager : public eng::Component {
 public:
  using ClipPtr = std::shared_ptr<eng::Clip>;

  // One playback channel and its queue.
  class Soundplayer {
   public:
    Soundplayer(AudioManager& manager, int channel) : manager(manager), channel_(channel) {}
    ~Soundplayer();
    Soundplayer(const Soundplayer&) = delete;
    Soundplayer& operator=(const Soundplayer&) = delete;

    // Queues `clip` to play `delay` seconds after the step before it ends; a negative delay
    // stops the channel first and plays at once. Answers this player, for chaining.
    Soundplayer& Play(ClipPtr clip, float delay);
    Soundplayer& Play(int index, float delay);
    // Queues `callBack` to run `delay` seconds after the step before it ends.
    Soundplayer& Do(std::function<void()> callBack, float delay);
    void Pasue();
    void UnPause();
    // Back to idle from any state: the sound stops and the queue is dropped.
    void Stop();
    // The channel's task runs (waiting, playing or paused).
    bool IsRun() const { return current_ != 0; }
    bool IsPause() const { return isPause; }
    bool Playing() const { return playing; }
    int channel() const { return channel_; }

   private:
    struct Step {
      float delay = 0;
      bool play = false;  // a clip (possibly none) to play, else an action to call
      ClipPtr clip;
      std::function<void()> action;
    };
    Soundplayer& Queue(Step step);
    eng::Task Run(uint64_t run);
    static constexpr eng::TaskId kStarting = ~eng::TaskId{0};
    void StartSource(const ClipPtr& clip);
    bool SourcePlaying() const;

    AudioManager& manager;
    const int channel_;
    std::deque<Step> queue;
    bool isPause = false;
    bool playing = false;
    float remaining_ = 0;
    eng::TaskId current_ = 0;
    uint64_t run_ = 0;
  };

  // `audio` (null: silent) and `tasks` must outlive the manager. Channels below
  // `firstChannel` belong to others (the quick sounds) and are never used here.
  AudioManager(eng::Audio* audio, eng::TaskRunner& tasks, std::vector<ClipPtr> clips, int firstChannel = 0);
  ~AudioManager() override;

  // The first manager made, while it lives.
  static AudioManager* Instance();

  Soundplayer& Play(ClipPtr clip, float delay);
  Soundplayer& Play(int index, float delay);
  Soundplayer& Play(const std::string& name, ClipPtr clip, float delay);
  Soundplayer& Play(const std::string& name, int index, float delay);
  // The named player; a missing one is created, with a warning.
  Soundplayer& GetPlayer(const std::string& name);
  // The clip of the table, or none (logged) for an index outside it.
  ClipPtr GetClip(int index) const;
  // Its playing time in seconds; 0 for an index outside the table or a clip that did not load.
  float GetClipLength(int index) const;
  void PauseAll();
  void UnPauseAll();
  void StopAll();

  size_t AnonymousPlayerCount() const { return list.size(); }
  size_t NamedPlayerCount() const { return dictionary.size(); }

 private:
  std::unique_ptr<Soundplayer> NewPlayer();
  template <typename F>
  void ForEachPlayer(F f);

  eng::Audio* audio_;
  eng::TaskRunner& tasks_;
  std::vector<ClipPtr> clips;
  const int firstChannel_;
  int nextChannel_;
  std::vector<std::unique_ptr<Soundplayer>> list;
  std::map<std::string, std::unique_ptr<Soundplayer>, std::less<>> dictionary;
};
