#pragma once
// Tweens and sequences driven by the frame clock. A tween animates one value of a node over a
// duration with an easing curve; a sequence places tweens and callbacks on a timeline. Tweens
// refer to their node through a handle and die quietly when it is destroyed.
//
// Lifetime: the TweenManager keeps every playing tween alive. A tween with auto-kill (the default)
// is dropped by the manager once complete; one built with SetAutoKill(false) stays until killed
// and can be restarted any number of times (the card flip and wobble are built this way, once).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/handle.h"
#include "engine/math.h"

namespace eng {

class Node;
class TweenManager;

enum class Ease {
  Unset, Linear,
  InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart, InQuint, OutQuint, InOutQuint, InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc, InElastic, OutElastic, InOutElastic, InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce, Flash, InFlash, OutFlash, InOutFlash
};
// Value of the curve at t in [0, 1].
float Evaluate(Ease ease, float t);
// Curve by its standard name ("OutQuad", "InOutBack", ...); Unset for an unknown name.
Ease EaseFromName(std::string_view name);
// The ease a tween gets when none is set.
constexpr Ease kDefaultEase = Ease::OutQuad;

enum class LoopType { Restart, Yoyo, Incremental };

class Tween : public std::enable_shared_from_this<Tween> {
 public:
  using Callback = std::function<void()>;
  virtual ~Tween() = default;

  // --- settings (chainable; call before the tween starts) ---
  Tween& SetId(std::string id) { id_ = std::move(id); return *this; }
  Tween& SetEase(Ease e) { ease_ = e; return *this; }
  Tween& SetDelay(float seconds) { delay_ = seconds; return *this; }
  // loops = -1 loops forever; 1 plays once.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart) { loops_ = loops; loop_type_ = type; return *this; }
  Tween& SetAutoKill(bool on) { auto_kill_ = on; return *this; }
  Tween& OnStart(Callback f) { on_start_ = std::move(f); return *this; }
  Tween& OnComplete(Callback f) { on_complete_ = std::move(f); return *this; }
  Tween& OnKill(Callback f) { on_kill_ = std::move(f); return *this; }

  // --- control ---
  void Play();
  void Pause();
  // Rewinds to the start values and plays again from the beginning (delay included).
  void Restart();
  // Jumps to the end state: values set to their ends, callbacks of a sequence's timeline fired,
  // OnComplete called; an endless loop completes at the end of its current cycle.
  void Complete();
  // Stops at once; OnKill is called, OnComplete is not.
  void Kill();

  const std::string& id() const { return id_; }
  bool playing() const { return playing_ && !killed_; }
  bool killed() const { return killed_; }
  bool completed() const { return completed_; }
  float duration() const { return duration_; }
  // Total length of one cycle plus the delay, or -1 for endless loops.
  float FullDuration() const;
  float elapsed() const { return elapsed_; }
  Ease ease() const { return ease_ == Ease::Unset ? kDefaultEase : ease_; }

 protected:
  friend class TweenManager;
  friend class Sequence;
  // Advances by dt seconds; answers true while the tween still has time to run.
  bool Advance(float dt);
  // Sets the animated value for cycle progress t in [0, 1] (already eased for plain tweens).
  virtual void ApplyAt(float localTime) = 0;
  // Captures start values the first time the tween runs.
  virtual void Startup() {}
  // Whether the target is gone (the tween then dies without callbacks).
  virtual bool TargetLost() const { return false; }
  virtual void FireCallbacksBetween(float /*from*/, float /*to*/) {}
  void GotoCycleTime(float cycleTime, int cycle);

  std::string id_;
  Ease ease_ = Ease::Unset;
  float duration_ = 0;
  float delay_ = 0;
  int loops_ = 1;
  LoopType loop_type_ = LoopType::Restart;
  bool auto_kill_ = true;
  bool playing_ = true;
  bool started_ = false;
  bool completed_ = false;
  bool killed_ = false;
  bool nested_ = false;
  float elapsed_ = 0;  // time since (re)start, delay included
  int cycle_ = 0;
  Callback on_start_, on_complete_, on_kill_;
  TweenManager* manager_ = nullptr;
};
using TweenPtr = std::shared_ptr<Tween>;

// A timeline of tweens and callbacks. Children are owned by the sequence and stop being managed
// on their own.
class Sequence : public Tween {
 public:
  // Places at the current end of the timeline.
  Sequence& Append(TweenPtr tween);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(Callback f);
  // Places at an absolute time; the timeline grows if the tween ends later than its end.
  Sequence& Insert(float atTime, TweenPtr tween);
  Sequence& InsertCallback(float atTime, Callback f);
  // Places at the start of the last appended item.
  Sequence& Join(TweenPtr tween);

 protected:
  void ApplyAt(float localTime) override;
  void Startup() override;
  void FireCallbacksBetween(float from, float to) override;

 private:
  struct Item {
    float at = 0;
    TweenPtr tween;
    Callback callback;
  };
  std::vector<Item> items_;
  float last_append_at_ = 0;
  float applied_time_ = -1;
};
using SequencePtr = std::shared_ptr<Sequence>;

// Owns the playing tweens, advances them once per frame and finds them by id.
class TweenManager {
 public:
  TweenManager();
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // The manager of the running app (one per app run; tests build their own).
  static TweenManager* Current();
  static void SetCurrent(TweenManager* manager);

  void Update(float dt);

  // Completes every tween with this id (see Tween::Complete); answers how many.
  int Complete(std::string_view id);
  // Kills every tween with this id; answers how many.
  int Kill(std::string_view id);
  void KillAll();
  // Playing tweens with this id.
  int CountPlaying(std::string_view id) const;
  size_t size() const { return tweens_.size(); }

  // --- factories: each tween starts playing at the next Update unless paused ---
  TweenPtr Move(Node* node, Vec3 to, float duration);  // local position
  TweenPtr MoveAnchored(Node* node, Vec2 to, float duration);
  // Local path through the waypoints (linear segments, time proportional to length).
  TweenPtr LocalPath(Node* node, std::vector<Vec3> waypoints, float duration);
  // Local Euler angles; with shortest the z turn takes the shortest way round.
  TweenPtr Rotate(Node* node, Vec3 to, float duration, bool shortest = true);
  // Shakes the rotation by `punch` degrees and settles back to where it started.
  TweenPtr PunchRotation(Node* node, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
  TweenPtr Scale(Node* node, Vec3 to, float duration);
  TweenPtr ScaleX(Node* node, float to, float duration);
  // Alpha of the node's CanvasGroup, else its Image colour, else its Text colour.
  TweenPtr Fade(Node* node, float to, float duration);
  // Any float, through getter and setter; the node guards the tween's lifetime (may be null).
  TweenPtr Float(Node* guard, std::function<float()> get, std::function<void(float)> set, float to, float duration);
  SequencePtr NewSequence();

  // Adds a tween built elsewhere (used by the factories).
  void Add(TweenPtr tween);

 private:
  friend class Tween;
  std::vector<TweenPtr> tweens_;
  std::vector<TweenPtr> pending_;
  bool updating_ = false;
};

}  // namespace eng
