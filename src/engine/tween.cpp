/*
 * Computes tween values from elapsed time and drives sequences, which push their children through
 * the same code. TweenManager::Update calls Step on each held tween; Step moves time with
 * GotoTotal, which captures start values on first arrival, fires callbacks and calls Render, and
 * then Settle handles requests and auto-kill. Value tweens turn Render into an eased
 * ApplyProgress, while a sequence turns it into a Sweep that calls GotoTotal on its items.
 * in_goto_ marks a tween that is in the middle of this and must not be released, and busy_ holds
 * back Cleanup while the manager walks its lists.
 */
#include "engine/tween.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/text.h"

namespace eng {
namespace {

// Frame durations are floats summed frame by frame; times this close to a mark count as the mark,
// so a 0.5 s tween stepped by 0.1 s ends on the fifth frame and not the sixth.
constexpr double kTimeEpsilon = 1e-5;
constexpr double kPi = 3.14159265358979323846;

TweenManager* g_current = nullptr;

struct CyclePoint {
  int cycle = 0;
  double time = 0;
};

// Where `t` seconds after the delay fall. A cycle boundary counts as the end of the cycle just
// finished, so the last frame of a cycle shows its end value.
CyclePoint CycleAt(double t, double duration, int loops) {
  if (duration <= 0) return {loops > 0 ? loops - 1 : 0, 0};
  const double whole = std::floor(t / duration);
  if (loops > 0 && whole >= loops) return {loops - 1, duration};
  CyclePoint p{static_cast<int>(whole), t - whole * duration};
  // With a duration of 0.5 and three loops, t = 1.0 gives cycle 2 at 0, which becomes cycle 1 at
  // 0.5. Cycle 0 is exempt because nothing comes before it.
  if (p.time < kTimeEpsilon && p.cycle > 0) {
    --p.cycle;
    p.time = duration;
  } else if (duration - p.time < kTimeEpsilon) {
    p.time = duration;
  }
  return p;
}

// Folds a turn to at most half a circle either way: 340 gives 340 - 360 * 1 = -20, and 100 stays
// 100.
float ShortestTurn(float degrees) { return degrees - 360.0f * std::round(degrees / 360.0f); }

Vec3 ShortestTurn(Vec3 d) { return {ShortestTurn(d.x), ShortestTurn(d.y), ShortestTurn(d.z)}; }

// --- node properties a tween can drive ---
using NodeGet = Vec3 (*)(const Node&);
using NodeSet = void (*)(Node&, Vec3);

Vec3 GetLocalPosition(const Node& n) { return n.local_position(); }
void SetLocalPosition(Node& n, Vec3 v) { n.set_local_position(v); }
Vec3 GetAnchored(const Node& n) { return {n.anchored_position().x, n.anchored_position().y, 0}; }
void SetAnchored(Node& n, Vec3 v) { n.set_anchored_position(Vec2{v.x, v.y}); }
Vec3 GetScale(const Node& n) { return n.local_scale(); }
void SetScale(Node& n, Vec3 v) { n.set_local_scale(v); }
Vec3 GetScaleX(const Node& n) { return {n.local_scale().x, 0, 0}; }
void SetScaleX(Node& n, Vec3 v) {
  Vec3 s = n.local_scale();
  s.x = v.x;
  n.set_local_scale(s);
}
Vec3 GetEuler(const Node& n) { return n.local_euler(); }
void SetEuler(Node& n, Vec3 v) { n.set_local_euler(v); }

// Checks components in the same order as SetAlpha, so the start value is read from the one that
// will be written. A node with none of them reads as 1, and SetAlpha leaves it alone.
Vec3 GetAlpha(const Node& n) {
  if (const auto* g = n.GetComponent<CanvasGroup>()) return {g->alpha(), 0, 0};
  if (const auto* i = n.GetComponent<Image>()) return {i->color().a, 0, 0};
  if (const auto* t = n.GetComponent<Text>()) return {t->color().a, 0, 0};
  return {1, 0, 0};
}
// Overshooting curves may push past the ends; an alpha outside 0..1 means nothing.
void SetAlpha(Node& n, Vec3 v) {
  const float a = std::clamp(v.x, 0.0f, 1.0f);
  if (auto* g = n.GetComponent<CanvasGroup>()) {
    g->set_alpha(a);
  } else if (auto* i = n.GetComponent<Image>()) {
    Color c = i->color();
    c.a = a;
    i->set_color(c);
  } else if (auto* t = n.GetComponent<Text>()) {
    Color c = t->color();
    c.a = a;
    t->set_color(c);
  }
}

// Up to three floats, read and written through functions that reach the target themselves.
class ValueTween final : public Tween {
 public:
  using Getter = std::function<Vec3()>;
  using Setter = std::function<void(Vec3)>;
  ValueTween(Handle<Node> guard, bool guarded, Getter get, Setter set, Vec3 to, float duration, bool shortest)
      : guard_(std::move(guard)), guarded_(guarded), get_(std::move(get)), set_(std::move(set)), to_(to),
        shortest_(shortest) {
    duration_ = std::max(0.0f, duration);
  }

 protected:
  // guarded_ tells a tween made without a guard node, which runs on, from one whose guard is gone;
  // the handle alone is not alive in both cases.
  bool TargetLost() const override { return Tween::TargetLost() || (guarded_ && !guard_.Alive()); }
  void Startup() override {
    start_ = get_ ? get_() : Vec3{};
    // An offset takes precedence over the shortest turn, so a relative rotation of 720 makes two
    // full circles. Otherwise, going from 10 to 350 with shortest_ ends at 10 - 20 = -10.
    if (relative_) end_ = start_ + to_;
    else if (shortest_) end_ = start_ + ShortestTurn(to_ - start_);
    else end_ = to_;
  }
  void ApplyProgress(float eased, int wholeCycles) override {
    // In cycle 2 (counted from 0) of an Incremental tween from 0 to 10, eased 0.5 gives 10 * 2.5 =
    // 25.
    if (set_) set_(start_ + (end_ - start_) * (eased + static_cast<float>(wholeCycles)));
  }
  void Release() override {
    Tween::Release();
    get_ = nullptr;
    set_ = nullptr;
  }

 private:
  Handle<Node> guard_;
  bool guarded_;
  Getter get_;
  Setter set_;
  Vec3 to_, start_, end_;
  bool shortest_;
};

std::shared_ptr<ValueTween> NodeTween(Node* node, NodeGet get, NodeSet set, Vec3 to, float duration,
                                      bool shortest = false) {
  const Handle<Node> h(node);
  return std::make_shared<ValueTween>(
      h, true, [h, get] { const Node* n = h.Get(); return n ? get(*n) : Vec3{}; },
      [h, set](Vec3 v) { if (Node* n = h.Get()) set(*n, v); }, to, duration, shortest);
}

// Straight segments from the node's position through the waypoints, at constant speed.
class PathTween final : public Tween {
 public:
  PathTween(Node* node, std::vector<Vec3> waypoints, float duration)
      : target_(node), waypoints_(std::move(waypoints)) {
    duration_ = std::max(0.0f, duration);
  }

 protected:
  bool TargetLost() const override { return Tween::TargetLost() || !target_.Alive(); }
  void Startup() override {
    const Node* n = target_.Get();
    const Vec3 start = n ? n->local_position() : Vec3{};
    points_.assign(1, start);
    for (const Vec3& w : waypoints_) points_.push_back(relative_ ? start + w : w);
    // lengths_[i] is the distance along the path from the start to points_[i], so it never
    // decreases and its last entry is the whole length.
    lengths_.assign(1, 0.0f);
    for (size_t i = 1; i < points_.size(); ++i)
      lengths_.push_back(lengths_.back() + (points_[i] - points_[i - 1]).Length());
  }
  void ApplyProgress(float eased, int wholeCycles) override {
    if (Node* n = target_.Get())
      n->set_local_position(PointAt(eased) + (points_.back() - points_.front()) * static_cast<float>(wholeCycles));
  }

 private:
  // Overshooting curves run on along the first or last segment.
  Vec3 PointAt(float f) const {
    if (points_.size() < 2 || lengths_.back() <= 0) return points_.back();
    const float d = f * lengths_.back();
    // The search stops at the last segment at the latest. With lengths 0, 3, 10 and f = 0.5, d is
    // 5, so i becomes 1 and the point lies (5 - 3) / 7 along the second segment.
    size_t i = 0;
    while (i + 2 < points_.size() && lengths_[i + 1] < d) ++i;
    const float segment = lengths_[i + 1] - lengths_[i];
    if (segment <= 0) return points_[i + 1];
    return Lerp(points_[i], points_[i + 1], (d - lengths_[i]) / segment);
  }

  Handle<Node> target_;
  std::vector<Vec3> waypoints_;
  std::vector<Vec3> points_;
  std::vector<float> lengths_;
};

// Swings of the rotation about where it started, shrinking linearly to rest.
class PunchTween final : public Tween {
 public:
  PunchTween(Node* node, Vec3 punch, float duration, int vibrato, float elasticity)
      : target_(node), punch_(punch), elasticity_(std::clamp(elasticity, 0.0f, 1.0f)) {
    duration_ = std::max(0.0f, duration);
    // A vibrato of 10 over 0.5 s gives 5 swings; short tweens still get one, which also keeps the
    // divisor in Swing above zero.
    swings_ = std::max(1, static_cast<int>(std::lround(vibrato * duration_)));
  }

 protected:
  bool TargetLost() const override { return Tween::TargetLost() || !target_.Alive(); }
  void Startup() override {
    if (const Node* n = target_.Get()) start_ = n->local_euler();
  }
  void ApplyProgress(float eased, int /*wholeCycles*/) override {
    if (Node* n = target_.Get()) n->set_local_euler(start_ + punch_ * Swing(eased));
  }

 private:
  // Swing k of n (one half wave each) reaches (n - k) / n of the punch; odd swings go the other
  // way, scaled by the elasticity.
  float Swing(float u) const {
    if (u <= 0 || u >= 1) return 0;
    // With 5 swings, u = 0.3 gives x = 1.5: k is 1, the amplitude 4 / 5 and the sine 1, so the
    // result is -0.8 times the elasticity.
    const double x = u * swings_;
    const int k = static_cast<int>(x);
    const double amplitude = static_cast<double>(swings_ - k) / swings_;
    const double side = k % 2 == 0 ? 1.0 : -elasticity_;
    return static_cast<float>(amplitude * side * std::sin(kPi * (x - k)));
  }

  Handle<Node> target_;
  Vec3 punch_;
  float elasticity_;
  int swings_ = 1;
  Vec3 start_;
};

template <typename T>
std::shared_ptr<T> Added(TweenManager& manager, std::shared_ptr<T> tween) {
  manager.Add(tween);
  return tween;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Tween

Tween& Tween::SetLink(const Node* node) {
  link_ = Handle<Node>(node);
  linked_ = node != nullptr;
  return *this;
}

bool Tween::TargetLost() const { return linked_ && !link_.Alive(); }

bool Tween::Halted() const {
  if (killed_) return true;
  for (auto p = parent_.lock(); p; p = p->parent_.lock())
    if (p->killed_) return true;
  return false;
}

float Tween::FullDuration() const { return loops_ < 0 ? -1.0f : static_cast<float>(FullLength()); }

// A delay of 0.2 with three loops of 0.5 gives 1.7; the delay counts once, not per loop. Endless
// loops of zero length count as over at the delay.
double Tween::FullLength() const {
  if (loops_ < 0) return duration_ > 0 ? std::numeric_limits<double>::infinity() : delay_;
  return delay_ + duration_ * loops_;
}

void Tween::Play() {
  if (!nested_ && !killed_) playing_ = true;
}

void Tween::Pause() {
  if (!nested_) playing_ = false;
}

// While one of the tween's own steps is running, only the request is noted, and Settle acts on it
// when the step is over. A later request replaces an earlier one. Outside a step it takes effect
// here.
void Tween::Restart() {
  if (nested_ || killed_) return;
  if (in_goto_) {
    request_ = Request::Restart;
    return;
  }
  // Cleanup may drop the manager's last reference to this tween, so one is held until the method
  // returns.
  const auto keep = weak_from_this().lock();
  RestartNow();
  Settle();
  if (manager_) manager_->Cleanup();
}

void Tween::Complete() {
  if (nested_ || killed_) return;
  if (in_goto_) {
    request_ = Request::Complete;
    return;
  }
  const auto keep = weak_from_this().lock();
  CompleteNow();
  Settle();
  if (manager_) manager_->Cleanup();
}

// Not deferred like Restart and Complete: killed_ is set at once even inside the tween's own
// callback, which lets GotoTotal and Sweep stop at their Dead checks. Removal still waits until
// in_goto_ is clear.
void Tween::Kill() {
  if (nested_ || killed_) return;
  const auto keep = weak_from_this().lock();
  KillNow();
  if (manager_) manager_->Cleanup();
}

void Tween::RestartNow() {
  if (TargetLost()) {
    DieQuietly();
    return;
  }
  Rewind();
  playing_ = true;
}

void Tween::CompleteNow() {
  if (TargetLost()) {
    DieQuietly();
    return;
  }
  if (completed_) return;
  double end = FullLength();
  if (loops_ < 0) {
    const CyclePoint now = CycleAt(std::max(0.0, elapsed_ - delay_), duration_, loops_);
    // With no delay and cycles of 0.5, an elapsed time of 1.2 lies in cycle 2, so the end is 3 *
    // 0.5 = 1.5.
    end = delay_ + (now.cycle + 1) * duration_;
  }
  GotoTotal(end, true);
  // An endless loop never reaches its end by itself.
  if (!completed_ && !Dead() && request_ == Request::None) {
    completed_ = true;
    const bool was = std::exchange(in_goto_, true);
    Fire(on_complete_);
    in_goto_ = was;
  }
}

void Tween::KillNow() {
  // Marked before the callback runs, so a Kill from inside on_kill_ returns at once and Fire does
  // not put the callback back.
  killed_ = true;
  playing_ = false;
  request_ = Request::None;
  const bool was = std::exchange(in_goto_, true);
  Fire(on_kill_);
  in_goto_ = was;
}

void Tween::DieQuietly() {
  killed_ = true;
  playing_ = false;
  request_ = Request::None;
}

void Tween::Step(float dt) {
  if (killed_ || nested_) return;
  if (TargetLost()) {
    DieQuietly();
    return;
  }
  if (playing_ && !completed_) GotoTotal(elapsed_ + dt, true);
  Settle();
}

// Requests come before auto-kill, so a tween restarted from its own OnComplete has completed_
// cleared by RestartNow and lives on. It loops because carrying out a Complete may run callbacks
// that ask again.
void Tween::Settle() {
  while (request_ != Request::None && !killed_) {
    const Request r = std::exchange(request_, Request::None);
    if (r == Request::Complete) CompleteNow();
    else RestartNow();
  }
  if (killed_) return;
  if (TargetLost()) DieQuietly();
  else if (completed_ && auto_kill_) KillNow();
}

void Tween::GotoTotal(double total, bool fire) {
  const double full = FullLength();
  total = std::clamp(total, 0.0, full);
  if (full - total < kTimeEpsilon) total = full;
  // A sequence sends children past their end to the same clamped total each frame; nothing is
  // written or fired again for them.
  if (applied_ && total == elapsed_) return;

  const bool was = std::exchange(in_goto_, true);
  if (total < delay_) {
    // Also puts back values already applied when a sequence runs backwards into this tween's
    // delay.
    Rewind();
    elapsed_ = total;
  } else {
    elapsed_ = total;
    if (!started_) {
      started_ = true;
      Startup();
    }
    if (fire && !start_fired_) {
      start_fired_ = true;
      Fire(on_start_);
    }
    if (!Dead()) {
      const CyclePoint p = CycleAt(total - delay_, duration_, loops_);
      Render(p.cycle, p.time, fire);
      cycle_ = p.cycle;
      cycle_time_ = p.time;
      applied_ = true;
      const bool atEnd = total >= full;
      if (!atEnd) {
        // A yoyo sequence can move a finished child back from its end, and the child may then
        // complete again.
        completed_ = false;
      } else if (!completed_ && !Dead()) {
        completed_ = true;
        if (fire) Fire(on_complete_);
      }
    }
  }
  in_goto_ = was;
}

void Tween::Render(int cycle, double cycleTime, bool /*fire*/) {
  double p = duration_ > 0 ? cycleTime / duration_ : 1;
  // The mirror is applied before the curve, so a backward cycle retraces the forward one: a
  // quarter of the way in, it shows the curve at 0.75.
  if (loop_type_ == LoopType::Yoyo && cycle % 2 == 1) p = 1 - p;
  ApplyProgress(Evaluate(ease(), static_cast<float>(p)), loop_type_ == LoopType::Incremental ? cycle : 0);
}

void Tween::RenderStart() { ApplyProgress(0, 0); }

// started_ stays set, so the next run reuses the captured start values, and playing_ is untouched.
// applied_ limits the write-back to tweens that have changed something.
void Tween::Rewind() {
  if (applied_) {
    RenderStart();
    applied_ = false;
  }
  elapsed_ = 0;
  cycle_ = 0;
  cycle_time_ = 0;
  completed_ = false;
  start_fired_ = false;
}

void Tween::Release() {
  on_start_ = nullptr;
  on_complete_ = nullptr;
  on_kill_ = nullptr;
}

void Tween::Fire(Callback& slot) {
  if (!slot) return;
  // The callback is moved out first, since it may assign a new one to its own slot and would
  // otherwise destroy itself while running. It goes back only if the slot is still empty, ready
  // for another cycle or Restart.
  Callback f = std::move(slot);
  slot = nullptr;
  f();
  if (!slot && !killed_) slot = std::move(f);
}

// ---------------------------------------------------------------------------------------------
// Sequence

bool Sequence::Accepts(const TweenPtr& tween) const {
  if (started_ || nested_) {
    LogError("tween: a sequence takes new items only before it starts and while not nested");
    return false;
  }
  if (!tween || tween.get() == this || tween->nested_ || tween->killed_ || tween->started_) {
    LogError("tween: a sequence takes only tweens that have not run and are in no other sequence");
    return false;
  }
  return true;
}

// The child's length is read once, here, so its delay and loops must be set before it is placed.
// Placing a 1.2 s tween at 0.5 in a sequence 1 s long stretches the sequence to 1.7.
Sequence& Sequence::Place(double at, TweenPtr tween) {
  if (!Accepts(tween)) return *this;
  at = std::max(0.0, at);
  tween->nested_ = true;
  tween->parent_ = weak_from_this();
  if (tween->loops_ < 0) tween->loops_ = 1;
  last_tween_at_ = at;
  duration_ = std::max(duration_, at + tween->FullLength());
  AddItem({at, std::move(tween), {}});
  return *this;
}

void Sequence::AddItem(Item item) {
  const auto pos = std::upper_bound(items_.begin(), items_.end(), item.at,
                                    [](double at, const Item& i) { return at < i.at; });
  items_.insert(pos, std::move(item));
}

Sequence& Sequence::Append(TweenPtr tween) { return Place(duration_, std::move(tween)); }

Sequence& Sequence::Insert(float atTime, TweenPtr tween) { return Place(atTime, std::move(tween)); }

// Intervals and callbacks do not move last_tween_at_, so a Join after them still starts beside the
// last tween; in an empty sequence it starts at 0.
Sequence& Sequence::Join(TweenPtr tween) { return Place(last_tween_at_, std::move(tween)); }

Sequence& Sequence::AppendInterval(float seconds) {
  if (!started_ && !nested_) duration_ += std::max(0.0f, seconds);
  return *this;
}

Sequence& Sequence::AppendCallback(Callback f) { return InsertCallback(static_cast<float>(duration_), std::move(f)); }

Sequence& Sequence::InsertCallback(float atTime, Callback f) {
  if (!f || started_ || nested_) return *this;
  const double at = std::max(0.0f, atTime);
  duration_ = std::max(duration_, at);
  AddItem({at, nullptr, std::move(f)});
  return *this;
}

bool Sequence::TargetLost() const {
  if (Tween::TargetLost()) return true;
  return std::any_of(items_.begin(), items_.end(),
                     [](const Item& i) { return i.tween && i.tween->TargetLost(); });
}

// Linear is handled apart and avoids the rounding to float. In a 2 s yoyo, 0.5 s into cycle 1
// gives 1.5. Other curves are clamped, so an overshooting one waits at the end of the timeline.
double Sequence::TimelineAt(int cycle, double cycleTime) const {
  const bool backwards = loop_type_ == LoopType::Yoyo && cycle % 2 == 1;
  if (ease() == Ease::Linear) return backwards ? duration_ - cycleTime : cycleTime;
  double p = duration_ > 0 ? cycleTime / duration_ : 1;
  if (backwards) p = 1 - p;
  return std::clamp(duration_ * Evaluate(ease(), static_cast<float>(p)), 0.0, duration_);
}

void Sequence::Render(int cycle, double cycleTime, bool fire) {
  int c = 0;
  double pos = -1;
  if (applied_ && cycle < cycle_) {
    // Driven back across its own cycles by an outer yoyo: replay quietly from the start.
    RewindItems();
    fire = false;
  } else if (applied_) {
    c = cycle_;
    pos = TimelineAt(cycle_, cycle_time_);
  }
  // Finishes each cycle that the step jumped over. Going from 0.8 in cycle 0 to 0.3 in cycle 1 of
  // a 1 s Restart loop sweeps 0.8 to 1, rewinds, then sweeps -1 to 0.3; the -1 lets a callback at
  // time 0 fire again. A yoyo goes on from its turning point.
  while (c < cycle) {
    const double end = TimelineAt(c, duration_);
    Sweep(pos, end, fire);
    if (Dead()) return;
    ++c;
    if (loop_type_ == LoopType::Yoyo) {
      pos = end;
    } else {
      RewindItems();
      pos = -1;
    }
  }
  Sweep(pos, TimelineAt(cycle, cycleTime), fire);
}

void Sequence::Sweep(double from, double to, bool fire) {
  // Items are visited in time order going forward and in reverse going back, so where two
  // tweens drive the same value the one later on the timeline wins forward, and a rewind ends
  // on the earliest one's start. A callback counts as passed a hair before its time in the
  // direction of travel, so float drift cannot delay it a frame, and one sitting on a turning
  // point of a yoyo fires once there, not again as the timeline turns.
  if (to >= from) {
    for (size_t i = 0; i < items_.size(); ++i) {
      Item& item = items_[i];
      const double mark = item.at - kTimeEpsilon;
      if (item.tween) {
        if (to >= mark) item.tween->GotoTotal(to - item.at, fire);
      } else if (fire && from < mark && mark <= to) {
        // The range is open at `from`, so two sweeps that meet at one time do not both fire a
        // callback there.
        Fire(item.callback);
      }
      if (Dead()) return;
    }
  } else {
    for (size_t i = items_.size(); i-- > 0;) {
      Item& item = items_[i];
      const double mark = item.at + kTimeEpsilon;
      if (item.tween) {
        // Children the timeline has not reached hold no applied values, and going back must not
        // start them.
        if (item.tween->applied_) item.tween->GotoTotal(to - item.at, fire);
      } else if (fire && to <= mark && mark < from) {
        Fire(item.callback);
      }
      if (Dead()) return;
    }
  }
}

void Sequence::RewindItems() {
  for (size_t i = items_.size(); i-- > 0;)
    if (items_[i].tween) items_[i].tween->Rewind();
}

void Sequence::RenderStart() { RewindItems(); }

void Sequence::Release() {
  Tween::Release();
  for (Item& item : items_)
    if (item.tween) item.tween->Release();
  items_.clear();
}

// ---------------------------------------------------------------------------------------------
// TweenManager

TweenManager::TweenManager() = default;

TweenManager::~TweenManager() {
  // Never lowered again, so a Cleanup set off by a captured object's destructor does nothing.
  ++busy_;
  std::vector<TweenPtr> all = std::move(tweens_);
  all.insert(all.end(), pending_.begin(), pending_.end());
  pending_.clear();
  for (const TweenPtr& t : all) {
    t->manager_ = nullptr;
    if (t->nested_) continue;
    t->DieQuietly();
    t->Release();
  }
}

TweenManager* TweenManager::Current() { return g_current; }

void TweenManager::SetCurrent(TweenManager* manager) { g_current = manager; }

void TweenManager::Add(TweenPtr tween) {
  if (!tween || tween->manager_) return;
  tween->manager_ = this;
  pending_.push_back(std::move(tween));
}

void TweenManager::Update(float dt) {
  // A nested Update from a callback would append to tweens_ during the walk and step tweens twice
  // in one frame.
  if (updating_) return;
  updating_ = true;
  ++busy_;
  for (TweenPtr& t : pending_) tweens_.push_back(std::move(t));
  pending_.clear();
  // Tweens added from callbacks go to pending_, so this walk sees a list that does not change.
  const size_t count = tweens_.size();
  for (size_t i = 0; i < count; ++i) {
    const TweenPtr t = tweens_[i];
    t->Step(dt);
  }
  --busy_;
  updating_ = false;
  Cleanup();
}

bool TweenManager::AnyPlaying() const {
  if (!pending_.empty()) return true;
  return std::any_of(tweens_.begin(), tweens_.end(), [](const TweenPtr& t) { return !t->nested_ && t->playing(); });
}

// Hands out copies, so the callbacks run by Complete and Kill may change the lists while the
// caller walks the result.
std::vector<TweenPtr> TweenManager::Matching(std::string_view id) const {
  std::vector<TweenPtr> found;
  for (const auto* list : {&tweens_, &pending_})
    for (const TweenPtr& t : *list)
      if (!t->nested_ && !t->killed_ && t->id_ == id) found.push_back(t);
  return found;
}

int TweenManager::Complete(std::string_view id) {
  ++busy_;
  int n = 0;
  for (const TweenPtr& t : Matching(id)) {
    if (t->killed_ || t->completed_) continue;
    t->Complete();
    ++n;
  }
  --busy_;
  Cleanup();
  return n;
}

int TweenManager::Kill(std::string_view id) {
  ++busy_;
  int n = 0;
  for (const TweenPtr& t : Matching(id)) {
    if (t->killed_) continue;
    t->Kill();
    ++n;
  }
  --busy_;
  Cleanup();
  return n;
}

// Works on a snapshot, so tweens created by the OnKill callbacks are not killed with the rest.
void TweenManager::KillAll() {
  ++busy_;
  std::vector<TweenPtr> all = tweens_;
  all.insert(all.end(), pending_.begin(), pending_.end());
  for (const TweenPtr& t : all)
    if (!t->nested_) t->Kill();
  --busy_;
  Cleanup();
}

int TweenManager::CountPlaying(std::string_view id) const {
  int n = 0;
  for (const auto* list : {&tweens_, &pending_})
    for (const TweenPtr& t : *list)
      if (!t->nested_ && t->id_ == id && t->playing()) ++n;
  return n;
}

void TweenManager::Cleanup() {
  if (busy_ > 0) return;
  // Dead tweens are moved out of both lists first and released afterwards, because a destructor
  // run by Release may reach the manager and must not find a list half erased.
  std::vector<TweenPtr> dead;
  const auto drop = [&dead](const TweenPtr& t) {
    if (t->in_goto_) return false;  // its own callback is still running
    if (t->nested_) {
      // The sequence owns it now, so it leaves the list without Release.
      t->manager_ = nullptr;
      return true;
    }
    if (!t->killed_) return false;
    dead.push_back(t);
    return true;
  };
  std::erase_if(tweens_, drop);
  std::erase_if(pending_, drop);
  // Releasing callbacks may run destructors of what they captured; keep this list still meanwhile.
  ++busy_;
  for (const TweenPtr& t : dead) {
    t->manager_ = nullptr;
    t->Release();
  }
  --busy_;
}

// --- factories ---

TweenPtr TweenManager::Move(Node* node, Vec3 to, float duration) {
  return Added(*this, NodeTween(node, GetLocalPosition, SetLocalPosition, to, duration));
}

TweenPtr TweenManager::MoveAnchored(Node* node, Vec2 to, float duration) {
  return Added(*this, NodeTween(node, GetAnchored, SetAnchored, Vec3{to.x, to.y, 0}, duration));
}

TweenPtr TweenManager::LocalPath(Node* node, std::vector<Vec3> waypoints, float duration) {
  return Added(*this, std::make_shared<PathTween>(node, std::move(waypoints), duration));
}

TweenPtr TweenManager::Rotate(Node* node, Vec3 to, float duration, bool shortest) {
  return Added(*this, NodeTween(node, GetEuler, SetEuler, to, duration, shortest));
}

TweenPtr TweenManager::PunchRotation(Node* node, Vec3 punch, float duration, int vibrato, float elasticity) {
  return Added(*this, std::make_shared<PunchTween>(node, punch, duration, vibrato, elasticity));
}

TweenPtr TweenManager::Scale(Node* node, Vec3 to, float duration) {
  return Added(*this, NodeTween(node, GetScale, SetScale, to, duration));
}

TweenPtr TweenManager::ScaleX(Node* node, float to, float duration) {
  return Added(*this, NodeTween(node, GetScaleX, SetScaleX, Vec3{to, 0, 0}, duration));
}

TweenPtr TweenManager::Fade(Node* node, float to, float duration) {
  return Added(*this, NodeTween(node, GetAlpha, SetAlpha, Vec3{to, 0, 0}, duration));
}

// Without a guard or a link the tween runs until it completes or is killed. The getter is called
// once, at the start; without one the start is 0.
TweenPtr TweenManager::Float(Node* guard, std::function<float()> get, std::function<void(float)> set, float to,
                             float duration) {
  auto tween = std::make_shared<ValueTween>(
      Handle<Node>(guard), guard != nullptr,
      [get = std::move(get)] { return Vec3{get ? get() : 0.0f, 0, 0}; },
      [set = std::move(set)](Vec3 v) { if (set) set(v.x); }, Vec3{to, 0, 0}, duration, false);
  return Added(*this, std::move(tween));
}

SequencePtr TweenManager::NewSequence() { return Added(*this, std::make_shared<Sequence>()); }

}  // namespace eng
