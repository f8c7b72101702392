#pragma once
// Tweens and sequences driven by the frame clock. A tween animates one value of a node over a
// duration with an easing curve; a sequence places tweens and callbacks on a timeline. Tweens
// refer to their node through a handle and die quietly (no callbacks) when it is destroyed.
//
// Lifetime: the TweenManager keeps every playing tween alive. A tween with auto-kill (the default)
// is dropped by the manager once complete; one built with SetAutoKill(false) stays until killed
// and can be restarted any number of times (the card flip and wobble are built this way, once).
//
// Callbacks run on the caller's thread from inside TweenManager::Update or a Complete/Kill call.
// Inside any callback it is safe to create, kill, complete or restart tweens, this one included:
// a Complete or Restart of a tween whose own callback is running takes effect as soon as that
// callback's step returns.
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
  InBounce, OutBounce, InOutBounce
};
// Value of the curve at t, with t clamped to [0, 1]; every curve answers exactly 0 at 0 and 1 at 1
// (Back and Elastic overshoot in between). Unset evaluates as the default ease.
float Evaluate(Ease ease, float t);
// Curve by its standard name ("OutQuad", "InOutBack", ...); Unset for an unknown name.
Ease EaseFromName(std::string_view name);
// The ease a tween gets when none is set. Sequences run their timeline Linear unless set.
constexpr Ease kDefaultEase = Ease::OutQuad;

// Restart replays each cycle from the start; Yoyo plays every other cycle backwards; Incremental
// continues each cycle from where the last ended (value tweens; a sequence treats it as Restart).
enum class LoopType { Restart, Yoyo, Incremental };

class Tween : public std::enable_shared_from_this<Tween> {
 public:
  using Callback = std::function<void()>;
  virtual ~Tween() = default;

  // --- settings (chainable; call before the tween starts) ---
  Tween& SetId(std::string id) { id_ = std::move(id); return *this; }
  Tween& SetEase(Ease e) { ease_ = e; return *this; }
  Tween& SetDelay(float seconds) { delay_ = seconds > 0 ? seconds : 0; return *this; }
  // loops = -1 loops forever; 1 plays once (0 counts as 1). Inside a sequence -1 counts as 1.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart) {
    loops_ = loops == 0 ? 1 : (loops < 0 ? -1 : loops);
    loop_type_ = type;
    return *this;
  }
  Tween& SetAutoKill(bool on) { auto_kill_ = on; return *this; }
  // The end value given to the factory is an offset from the start value.
  Tween& SetRelative(bool on = true) { relative_ = on; return *this; }
  // Ties the tween to one more node: it dies quietly when that node is destroyed too. Useful for
  // sequences of callbacks that act on a node.
  Tween& SetLink(const Node* node);
  // OnStart runs when the tween begins after its delay, the first time and after every Restart.
  Tween& OnStart(Callback f) { on_start_ = std::move(f); return *this; }
  // OnComplete runs once each time the tween reaches its end (or is completed).
  Tween& OnComplete(Callback f) { on_complete_ = std::move(f); return *this; }
  // OnKill runs when the tween leaves the manager: after Kill, or after completing with auto-kill
  // on. Never when its target was destroyed, nor when the manager itself goes away.
  Tween& OnKill(Callback f) { on_kill_ = std::move(f); return *this; }

  // --- control (ignored on a tween placed inside a sequence: control the sequence) ---
  // Resumes a paused tween where it stood.
  void Play();
  // Holds the tween where it stands; a paused tween can still be completed, restarted or killed.
  void Pause();
  // Rewinds to the start values at once and plays again from the beginning (delay included).
  // Start values are those captured the first time the tween ran. No effect once killed.
  void Restart();
  // Jumps to the end state: values set to their ends, callbacks of a sequence's timeline not yet
  // passed fired in order, OnComplete called; an endless loop completes at the end of its
  // current cycle. No effect on a completed or killed tween.
  void Complete();
  // Stops at once; OnKill is called, OnComplete is not.
  void Kill();

  const std::string& id() const { return id_; }
  // Advancing: not paused, not complete, not killed.
  bool playing() const { return playing_ && !completed_ && !killed_; }
  bool killed() const { return killed_; }
  bool completed() const { return completed_; }
  float duration() const { return static_cast<float>(duration_); }
  // Total length of all cycles plus the delay, or -1 for endless loops.
  float FullDuration() const;
  // Time since the (re)start, delay included.
  float elapsed() const { return static_cast<float>(elapsed_); }
  Ease ease() const { return ease_ == Ease::Unset ? kDefaultEase : ease_; }

 protected:
  friend class TweenManager;
  friend class Sequence;

  // Whether the node(s) the tween acts on are gone. The base checks the link only.
  virtual bool TargetLost() const;
  // Captures the start values; runs once, the first time the tween reaches its start.
  virtual void Startup() {}
  // Value tweens: sets the value for eased progress `eased` plus `wholeCycles` full changes
  // (the Incremental offset).
  virtual void ApplyProgress(float /*eased*/, int /*wholeCycles*/) {}
  // Shows cycle `cycle` at `cycleTime` seconds into it. Value tweens ease and apply; a sequence
  // sweeps its timeline from where it was, firing callbacks when `fire`.
  virtual void Render(int cycle, double cycleTime, bool fire);
  // Puts back the start values of everything applied since the last rewind.
  virtual void RenderStart();
  // Drops callbacks and children, so nothing a callback holds outlives the tween's removal.
  virtual void Release();

  // One frame of a top-level tween.
  void Step(float dt);
  // Moves to `total` seconds (delay included, clamped to the full length).
  void GotoTotal(double total, bool fire);
  void Rewind();
  void RestartNow();
  void CompleteNow();
  void KillNow();
  // Killed, or inside a sequence that was.
  bool Halted() const;
  bool Dead() const { return Halted() || TargetLost(); }
  void DieQuietly();
  // After a step or a Complete: pending requests from callbacks, then auto-kill.
  void Settle();
  double FullLength() const;
  // Fires a callback slot; the slot may be replaced or the tween killed from inside.
  void Fire(Callback& slot);

  enum class Request { None, Complete, Restart };

  std::string id_;
  Ease ease_ = Ease::Unset;
  double duration_ = 0;
  double delay_ = 0;
  int loops_ = 1;
  LoopType loop_type_ = LoopType::Restart;
  bool auto_kill_ = true;
  bool relative_ = false;
  bool playing_ = true;
  bool started_ = false;      // start values captured
  bool start_fired_ = false;  // OnStart ran since the last rewind
  bool applied_ = false;      // values written since the last rewind
  bool completed_ = false;
  bool killed_ = false;
  bool nested_ = false;
  bool in_goto_ = false;
  bool linked_ = false;
  Request request_ = Request::None;
  double elapsed_ = 0;
  int cycle_ = 0;
  double cycle_time_ = 0;
  Handle<Node> link_;
  std::weak_ptr<Tween> parent_;  // the sequence holding this one
  Callback on_start_, on_complete_, on_kill_;
  TweenManager* manager_ = nullptr;
};
using TweenPtr = std::shared_ptr<Tween>;

// A timeline of tweens and callbacks. Children are owned by the sequence and stop being managed
// on their own; each captures its start values when the timeline first reaches it. Items can
// only be added before the sequence starts and to a sequence not itself nested.
class Sequence : public Tween {
 public:
  Sequence() { ease_ = Ease::Linear; }

  // Places at the current end of the timeline.
  Sequence& Append(TweenPtr tween);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(Callback f);
  // Places at an absolute time; the timeline grows if the tween ends later than its end.
  Sequence& Insert(float atTime, TweenPtr tween);
  Sequence& InsertCallback(float atTime, Callback f);
  // Places at the start of the last tween added (by Append, Insert or Join).
  Sequence& Join(TweenPtr tween);

 protected:
  bool TargetLost() const override;
  void Render(int cycle, double cycleTime, bool fire) override;
  void RenderStart() override;
  void Release() override;

 private:
  struct Item {
    double at = 0;
    TweenPtr tween;
    Callback callback;
  };
  Sequence& Place(double at, TweenPtr tween);
  bool Accepts(const TweenPtr& tween) const;
  void AddItem(Item item);
  // Timeline position of cycle time `cycleTime` in cycle `cycle`.
  double TimelineAt(int cycle, double cycleTime) const;
  // Moves the timeline from `from` to `to` (from < 0: before anything), in either direction.
  void Sweep(double from, double to, bool fire);
  void RewindItems();

  std::vector<Item> items_;  // ordered by time, then by insertion
  double last_tween_at_ = 0;
};
using SequencePtr = std::shared_ptr<Sequence>;

// Owns the playing tweens, advances them once per frame and finds them by id.
class TweenManager {
 public:
  TweenManager();
  // Drops every tween without callbacks; tweens still held elsewhere count as killed.
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // The manager of the running app (one per app run; tests build their own).
  static TweenManager* Current();
  static void SetCurrent(TweenManager* manager);

  // Advances every playing tween by dt. Tweens added meanwhile wait for the next Update.
  void Update(float dt);

  // Completes every tween with this id (see Tween::Complete); answers how many.
  int Complete(std::string_view id);
  // Kills every tween with this id; answers how many.
  int Kill(std::string_view id);
  void KillAll();
  // Playing tweens with this id.
  int CountPlaying(std::string_view id) const;
  // Whether any tween moves (or waits out its delay) this frame, or waits for its first Update.
  bool AnyPlaying() const;
  // Tweens held, the ones waiting for their first Update included.
  size_t size() const { return tweens_.size() + pending_.size(); }

  // --- factories: each tween starts playing at the next Update unless paused. A null node
  // gives a tween that dies quietly. ---
  TweenPtr Move(Node* node, Vec3 to, float duration);  // local position
  TweenPtr MoveAnchored(Node* node, Vec2 to, float duration);
  // Local path from where the node is through the waypoints (linear segments, time proportional
  // to length).
  TweenPtr LocalPath(Node* node, std::vector<Vec3> waypoints, float duration);
  // Local Euler angles; with shortest each angle takes the shortest way round.
  TweenPtr Rotate(Node* node, Vec3 to, float duration, bool shortest = true);
  // Shakes the rotation by `punch` degrees and settles back to where it started: `vibrato` swings
  // per second (at least one), each smaller than the last; the swings against the punch reach
  // `elasticity` (0..1) of the swings with it.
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
  std::vector<TweenPtr> Matching(std::string_view id) const;
  // Drops killed and nested tweens once no manager operation is running.
  void Cleanup();

  std::vector<TweenPtr> tweens_;
  std::vector<TweenPtr> pending_;
  int busy_ = 0;
  bool updating_ = false;
};

}  // namespace eng
