/*
 * Turns lists of nodes into tween sequences for the win celebrations. A recipe's Setting stores
 * paths, times and easing, so it has to run before SetUp, which builds the sequence from them;
 * Play then adds the callbacks and a shared playing flag. Composites chain the sequences of
 * several recipes or start them at staggered times. Some recipes also place or hide nodes directly
 * in SetUp, before the sequence has run at all.
 */
#include "fx/win_animation.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/image.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/task.h"

namespace fx {

namespace {


// The point at fraction `f` of a polyline with cumulative lengths `lengths`.
eng::Vec3 PointAt(const Points& points, const std::vector<float>& lengths, float f) {
  // Tested first because the lengths of an empty polyline still hold one 0, which would pass for a
  // total. For lengths 0, 100, 300 and f = 0.5, `at` is 150, which falls on the second segment a
  // quarter of the way along: (150 - 100) / 200.
  if (points.empty()) return {};
  const float total = lengths.back();
  if (total <= 0 || points.size() == 1) return points.front();
  const float at = std::clamp(f, 0.0f, 1.0f) * total;
  for (size_t i = 1; i < points.size(); ++i)
    if (at <= lengths[i] || i + 1 == points.size()) {
      const float span = lengths[i] - lengths[i - 1];
      return Lerp(points[i - 1], points[i], span > 0 ? (at - lengths[i - 1]) / span : 0);
    }
  return points.back();
}

Points Scaled(Points points, float size) {
  for (auto& p : points) p = p * size;
  return points;
}

// Target order for the vertical and turning recipes: indices sorted by a key, stable.
std::vector<int> OrderBy(const Points& pos, int n, bool ascending, bool byX) {
  std::vector<int> order(n);
  // With no positions all keys are equal, and the stable sort leaves the indices in their own
  // order.
  std::iota(order.begin(), order.end(), 0);
  const auto key = [&](int i) {
    const eng::Vec3 p = pos.empty() ? eng::Vec3{} : pos[i % pos.size()];
    return byX ? p.x : p.y;
  };
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return ascending ? key(a) < key(b) : key(a) > key(b); });
  return order;
}

// Wraps round when there are more targets than positions: with 13 positions, target 15 gets
// position 2.
eng::Vec3 At(const Points& pos, size_t i) { return pos.empty() ? eng::Vec3{} : pos[i % pos.size()]; }

// The sequence every recipe builds: each target's part placed at its own time, a part that moves
// the target starting with an instant move to where it begins, and the whole held to the
// recipe's length when its parts end sooner.
class Parts {
 public:
  explicit Parts(const FxContext& ctx) : ctx_(ctx), s_(ctx.tweens.NewSequence()) {}
  // `tween` from `at` on.
  Parts& At(float at, eng::TweenPtr tween) {
    s_->Insert(at, std::move(tween));
    return *this;
  }
  // The target put at `from` at once, then `tween` (if any) from `at` on, after the instant move.
  Parts& From(eng::Node* target, eng::Vec3 from, float at, eng::TweenPtr tween = nullptr) {
    // The instant move sits at 0 even when `at` is later, so a target that starts late already
    // waits at its starting place. The tween follows kInstant after `at`, so that the two do not
    // both move the target at once.
    s_->Insert(0, ctx_.tweens.Move(target, from, kInstant));
    if (tween) s_->Insert(at + kInstant, std::move(tween));
    return *this;
  }
  // A move of the target to `to` over `time`, eased.
  eng::TweenPtr MoveTo(eng::Node* target, eng::Vec3 to, float time, eng::Ease ease) const {
    return ctx_.tweens.Move(target, to, time)->SetEase(ease).shared_from_this();
  }
  eng::SequencePtr Done() const { return s_; }
  eng::SequencePtr Lasting(float time) const {
    // Measures the sequence as it stands, so call it after the last part has been inserted. A
    // sequence that is already longer gets an interval of 0 and is not cut.
    s_->AppendInterval(std::max(0.0f, time - s_->duration()));
    return s_;
  }

 private:
  const FxContext& ctx_;
  eng::SequencePtr s_;
};

}  // namespace

float FxContext::Uniform(float lo, float hi) const {
  // Without a generator the answer is the middle of the range, so -0.5 to 0.5 gives 0 and the
  // result is repeatable.
  if (!random) return (lo + hi) / 2;
  return std::uniform_real_distribution<float>(lo, hi)(*random);
}

std::vector<float> CumulativeLengths(const Points& points) {
  // The leading 0 keeps back() valid even for an empty polyline and gives one entry per point:
  // entry i is the distance from the start to point i.
  std::vector<float> lengths{0};
  for (size_t i = 1; i < points.size(); ++i) lengths.push_back(lengths.back() + (points[i] - points[i - 1]).Length());
  return lengths;
}

// --- base ---

eng::SequencePtr BaseWinAnimation::Play(const Targets& targets, std::function<void()> onComplete,
                                        std::function<void()> onPlaying, eng::Node* host) {
  // SetUp builds the whole sequence first; Attach then only adds the callbacks and the flag.
  eng::SequencePtr sequence = SetUp(targets);
  Attach(sequence, std::move(onComplete), std::move(onPlaying), host);
  return sequence;
}

void BaseWinAnimation::Attach(const eng::SequencePtr& sequence, std::function<void()> onComplete,
                              std::function<void()> onPlaying, eng::Node* host) {
  // The callbacks hold the flag itself and not the recipe, so the recipe may be destroyed while
  // its sequence still runs. The flag also goes up right here, because the reporting task below
  // stops at the first frame on which it finds it down.
  const std::shared_ptr<bool> playing = playing_;
  sequence->OnStart([playing] { *playing = true; });
  sequence->OnKill([playing] { *playing = false; });
  // The flag goes down before `done` runs, so the caller's callback already finds the animation
  // finished.
  sequence->OnComplete([playing, done = std::move(onComplete)] {
    *playing = false;
    if (done) done();
  });
  *playing = true;
  // Per-frame reports need both a host and a task runner; without either, onPlaying is dropped.
  // The coroutine takes its data as parameters, which are copied into its frame, because captures
  // would die with the temporary lambda. The weak pointer keeps the task from holding the sequence
  // alive.
  if (onPlaying && host && ctx.tasks) {
    std::weak_ptr<eng::Tween> weak = sequence;
    ctx.tasks->Start(host, [](std::shared_ptr<bool> flag, std::weak_ptr<eng::Tween> s,
                              std::function<void()> report) -> eng::Task {
      co_await eng::NextFrame{};
      while (*flag) {
        if (auto running = s.lock(); running && running->playing()) report();
        co_await eng::NextFrame{};
      }
    }(playing, weak, std::move(onPlaying)));
  }
}

eng::TweenPtr BaseWinAnimation::InstantMove(eng::Node* target, eng::Vec3 to) const {
  return ctx.tweens.Move(target, to, kInstant);
}

eng::TweenPtr BaseWinAnimation::Path(eng::Node* target, Points points, float time, eng::Ease ease) const {
  // Callers subtract delays from their times, so the result may be zero or negative; kInstant is
  // the shortest path allowed.
  auto tween = ctx.tweens.LocalPath(target, std::move(points), std::max(time, kInstant));
  tween->SetEase(ease);
  return tween;
}

// --- moves along paths ---

MoveAnimation& MoveAnimation::Setting(Points pos, Points path, float time, eng::Ease ease) {
  pos_ = std::move(pos);
  offsets_.clear();
  // Keeps the path relative to its first point, so that one path serves every starting place. A
  // path (10, 0), (30, 0), (30, 50) becomes the offsets (20, 0) and (20, 50), and a target at
  // (100, 0) runs through (120, 0) to (120, 50).
  for (size_t i = 1; i < path.size(); ++i) offsets_.push_back(path[i] - path[0]);
  time_ = time;
  ease_ = ease;
  return *this;
}

eng::SequencePtr MoveAnimation::SetUp(const Targets& targets) {
  Parts parts(ctx);
  for (size_t i = 0; i < targets.size(); ++i) {
    const eng::Vec3 start = At(pos_, i);
    Points points;
    for (const auto& o : offsets_) points.push_back(start + o);
    // A path of fewer than two points has no offsets, and the target is then only put at its
    // start.
    parts.From(targets[i], start, 0, points.empty() ? nullptr : Path(targets[i], points, time_, ease_));
  }
  return parts.Done();
}

DelayPathAnimation& DelayPathAnimation::Setting(Points path, float time, float lastDelay, eng::Ease ease, int loop) {
  path_ = std::move(path);
  // The last target starts at lastDelay, so with one loop it arrives at `time`. With more loops
  // this is the time of a single lap, and the whole lasts longer.
  pathTime_ = time - lastDelay;
  lastDelay_ = lastDelay;
  ease_ = ease;
  loop_ = std::max(loop, 1);
  return *this;
}

eng::SequencePtr DelayPathAnimation::SetUp(const Targets& targets) {
  Parts parts(ctx);
  const size_t n = targets.size();
  for (size_t i = 0; i < n && !path_.empty(); ++i) {
    // Spreads the starts evenly from 0 to lastDelay_: five targets and a delay of 1 start at 0,
    // 0.25, 0.5, 0.75 and 1. A single target starts at once, which also avoids dividing by zero.
    const float start = n > 1 ? lastDelay_ * static_cast<float>(i) / static_cast<float>(n - 1) : 0;
    auto path = Path(targets[i], path_, pathTime_, ease_);
    path->SetLoops(loop_, eng::LoopType::Restart);
    parts.From(targets[i], path_.front(), start, path);
  }
  return parts.Done();
}

LoopPathAnimation& LoopPathAnimation::Setting(Points path, float time, eng::Ease ease, int loop, float size) {
  loop_ = Scaled(std::move(path), size);
  // Closed before the lengths are taken, so that the edge back to the first point counts in the
  // total.
  if (!loop_.empty()) loop_.push_back(loop_.front());
  lengths_ = CumulativeLengths(loop_);
  time_ = time;
  ease_ = ease;
  loops_ = std::max(loop, 1);
  return *this;
}

eng::Vec3 LoopPathAnimation::PlaceOf(int i, int n) const {
  // Four targets stand at 0.25, 0.5, 0.75 and 1 of the loop, so the last one is on the starting
  // point and none stands at 0, which is the same place.
  return PointAt(loop_, lengths_, n > 0 ? static_cast<float>(i + 1) / static_cast<float>(n) : 0);
}

eng::SequencePtr LoopPathAnimation::SetUp(const Targets& targets) {
  Parts parts(ctx);
  if (loop_.size() < 2) return parts.Done();
  const int n = static_cast<int>(targets.size());
  const float total = lengths_.back();
  for (int i = 0; i < n; ++i) {
    // The same fraction as in PlaceOf, here as a length, to find the edge the target stands on;
    // `seg` ends up as the index of that edge's far corner.
    const float at = total * static_cast<float>(i + 1) / static_cast<float>(n);
    size_t seg = 1;
    while (seg + 1 < loop_.size() && lengths_[seg] < at) ++seg;
    const eng::Vec3 place = PlaceOf(i, n);
    // Once round the loop from the target's place back to it.
    Points path;
    // On a closed square with points 0 to 4 and a target on the edge from 1 to 2, seg is 2 and the
    // lap visits 2, 3, 4, 1 and then the place itself. Point 0 is left out because point 4 repeats
    // it. Ending where it began lets the lap restart without a jump.
    for (size_t k = seg; k < loop_.size(); ++k) path.push_back(loop_[k]);
    for (size_t k = 1; k < seg; ++k) path.push_back(loop_[k]);
    path.push_back(place);
    auto lap = Path(targets[i], path, time_, ease_);
    lap->SetLoops(loops_, eng::LoopType::Restart);
    parts.From(targets[i], place, 0, lap);
  }
  return parts.Done();
}

RectangleAnimation& RectangleAnimation::Setting(eng::Vec2 offSize, float time, eng::Ease ease, int loop) {
  off_ = offSize;
  time_ = time;
  ease_ = ease;
  loop_ = loop;
  return *this;
}

eng::SequencePtr RectangleAnimation::SetUp(const Targets& targets) {
  // Half the screen less half a card, so the cards run round just inside its edges.
  const eng::Vec2 half = ctx.Screen() * 0.5f;
  // For a screen of 1920 by 1080 and cards of 100 by 140, the centres run on a rectangle reaching
  // 910 sideways and 470 up and down.
  const float w = half.x - off_.x * 0.5f, h = half.y - off_.y * 0.5f;
  // A local helper is enough: its SetUp hands the tweens their own points, and the callbacks and
  // flag are attached by this recipe's Play.
  LoopPathAnimation loop(ctx);
  loop.Setting({{-w, h}, {w, h}, {w, -h}, {-w, -h}}, time_, ease_, loop_, 1);
  return loop.SetUp(targets);
}

ShowPathAnimation& ShowPathAnimation::Setting(std::vector<Points> paths, float time, float size) {
  segments_.clear();
  total_ = 0;
  // All paths are laid end to end in one running length, while the jump from one path to the next
  // adds nothing. Paths of 100 and 300 give a total of 400, so eight targets stand 50 apart, two
  // on the first path and six on the second.
  for (const Points& raw : paths) {
    const Points path = Scaled(raw, size);
    for (size_t i = 1; i < path.size(); ++i) {
      const float len = (path[i] - path[i - 1]).Length();
      segments_.push_back({path[i - 1], path[i], total_, total_ + len});
      total_ += len;
    }
  }
  time_ = time;
  return *this;
}

eng::SequencePtr ShowPathAnimation::SetUp(const Targets& targets) {
  Parts parts(ctx);
  const size_t n = targets.size();
  for (size_t i = 0; i < n && !segments_.empty(); ++i) {
    const float at = total_ * static_cast<float>(i + 1) / static_cast<float>(n);
    // The last segment is the fallback, should rounding put `at` slightly beyond the total.
    const Segment* seg = &segments_.back();
    for (const Segment& candidate : segments_)
      if (at <= candidate.to) {
        seg = &candidate;
        break;
      }
    const float span = seg->to - seg->from;
    eng::Node* target = targets[i];
    // Takes effect during SetUp, not when the sequence starts: the targets are placed and hidden
    // at once.
    target->set_local_position(Lerp(seg->a, seg->b, span > 0 ? (at - seg->from) / span : 0));
    target->SetActive(false);
    // The node may be gone by the time its callback runs, so the callback holds a handle and
    // checks it.
    const eng::Handle<eng::Node> handle(target);
    // Eight targets over 4 seconds appear every 0.5 seconds from 0 on, the last at 3.5.
    parts.Done()->InsertCallback(time_ * static_cast<float>(i) / static_cast<float>(n), [handle] {
      if (eng::Node* node = handle.Get()) node->SetActive(true);
    });
  }
  // The sequence lasts its time even when the last card appears before it.
  return parts.Lasting(time_);
}

SnowflakeAniamtion& SnowflakeAniamtion::Setting(std::vector<Points> paths, float time, float lastDelay, int loop,
                                                float size, eng::Ease ease) {
  paths_.clear();
  for (auto& p : paths) paths_.push_back(Scaled(std::move(p), size));
  loop_ = std::max(loop, 1);
  legTime_ = time / static_cast<float>(loop_);
  lastDelay_ = lastDelay;
  ease_ = ease;
  return *this;
}

eng::SequencePtr SnowflakeAniamtion::SetUp(const Targets& targets) {
  Parts parts(ctx);
  if (paths_.empty()) return parts.Done();
  // The division drops the remainder, and the last group takes it: 52 targets on 6 paths make five
  // groups of 8 and one of 12. With fewer targets than paths, they all land in the last group.
  const size_t groups = paths_.size(), per = targets.size() / groups;
  for (size_t g = 0; g < groups; ++g) {
    const auto first = targets.begin() + static_cast<long>(g * per);
    const auto last = g + 1 == groups ? targets.end() : first + static_cast<long>(per);
    const Targets group(first, last);
    auto legs = ctx.tweens.NewSequence();
    for (int leg = 0; leg < loop_; ++leg) {
      Points path = paths_[g];
      // Odd legs run the path backwards, so each leg starts from the end the one before it arrived
      // at.
      if (leg % 2 == 1) std::reverse(path.begin(), path.end());
      DelayPathAnimation one(ctx);
      one.Setting(path, legTime_ - lastDelay_, lastDelay_, ease_, 1);
      legs->Append(one.SetUp(group));
    }
    parts.At(0, legs);
  }
  return parts.Done();
}

RanomMoveAnimation& RanomMoveAnimation::Setting(Points pos, float time, eng::Vec2 size, int points, eng::Ease ease) {
  pos_ = std::move(pos);
  time_ = time;
  size_ = size;
  points_ = points;
  ease_ = ease;
  return *this;
}

eng::SequencePtr RanomMoveAnimation::SetUp(const Targets& targets) {
  // Drawn once for all targets, so the whole formation drifts together and keeps its shape.
  Points offsets;
  for (int k = 0; k < points_; ++k)
    offsets.push_back({size_.x * ctx.Uniform(-0.5f, 0.5f), size_.y * ctx.Uniform(-0.5f, 0.5f), 0});
  Parts parts(ctx);
  // The offsets and the way home make points_ + 1 legs of this length, so four points fill time_.
  const float leg = time_ / 5;
  for (size_t i = 0; i < targets.size(); ++i) {
    const eng::Vec3 home = At(pos_, i);
    targets[i]->set_local_position(home);
    auto own = ctx.tweens.NewSequence();
    own->Append(InstantMove(targets[i], home));
    for (const auto& o : offsets) own->Append(parts.MoveTo(targets[i], home + o, leg, ease_));
    own->Append(parts.MoveTo(targets[i], home, leg, ease_));
    parts.At(0, own);
  }
  return parts.Done();
}

// --- in from the edges and out again ---

AroundAnimation& AroundAnimation::Setting(Points pos, float time, eng::Ease ease, float scale) {
  pos_ = std::move(pos);
  time_ = time;
  ease_ = ease;
  scale_ = scale;
  return *this;
}

eng::Vec3 AroundAnimation::OutsidePoint(eng::Vec3 p) const {
  const eng::Vec2 screen = ctx.Screen();
  // Half the diagonal of the scaled screen plus a margin of 200, so that the circle lies beyond
  // the corners. At 1920 by 1080 and scale 1 the radius is about 1301.
  const float r = std::hypot(scale_ * screen.x, scale_ * screen.y) / 2 + 200;
  const float len = std::hypot(p.x, p.y);
  // A point at the centre has no direction to be pushed in and would divide by zero, so it goes
  // straight up.
  if (len <= 1e-3f) return {0, r, p.z};
  return {p.x / len * r, p.y / len * r, p.z};
}

eng::SequencePtr AroundAnimation::SetUp(const Targets& targets) {
  Parts parts(ctx);
  for (size_t i = 0; i < targets.size(); ++i) {
    const eng::Vec3 home = At(pos_, i), outside = OutsidePoint(home);
    const eng::Vec3 from = toCenter_ ? outside : home, to = toCenter_ ? home : outside;
    // Targets coming in wait outside from now on. Those going out are parked far away until the
    // sequence's instant move brings them to their places.
    targets[i]->set_local_position(toCenter_ ? outside : eng::Vec3{99999, 99999, 99999});
    parts.From(targets[i], from, 0, parts.MoveTo(targets[i], to, time_, ease_));
  }
  return parts.Done();
}

VerticalAnimation& VerticalAnimation::Setting(Points pos, float time, float k, eng::Ease ease, float scale,
                                              bool down2up) {
  pos_ = std::move(pos);
  time_ = time;
  k_ = k;
  ease_ = ease;
  scale_ = scale;
  down2up_ = down2up;
  return *this;
}

eng::SequencePtr VerticalAnimation::SetUp(const Targets& targets) {
  Parts parts(ctx);
  const int n = static_cast<int>(targets.size());
  if (n == 0) return parts.Done();
  const eng::Vec2 screen = ctx.Screen();
  // Must come before the sort below, which reads the heights back from the nodes.
  for (int i = 0; i < n; ++i) targets[i]->set_local_position(At(pos_, i));
  // Targets by height, and the positions by height the same way: target j takes position j.
  std::vector<int> byHeight(n);
  std::iota(byHeight.begin(), byHeight.end(), 0);
  std::stable_sort(byHeight.begin(), byHeight.end(), [&](int a, int b) {
    const float ya = targets[a]->local_position().y, yb = targets[b]->local_position().y;
    return down2up_ ? ya < yb : ya > yb;
  });
  const std::vector<int> places = OrderBy(pos_, n, down2up_, false);
  // Each start is k_ * d after the one before, so the last move ends at d * (k_ * (n - 1) + 1),
  // which is time_. With time 2, k 0.1 and 11 targets, d is 1, the starts run from 0 to 1 and the
  // last target arrives at 2.
  const float d = time_ / (k_ * static_cast<float>(n - 1) + 1);
  for (int j = 0; j < n; ++j) {
    eng::Node* target = targets[byHeight[j]];
    const eng::Vec3 place = At(pos_, places[j]);
    // Both ends keep the place's x, so the motion is purely vertical. On a screen 1080 high at
    // scale 1 they lie at -740 and 740.
    const eng::Vec3 low{place.x, -0.5f * scale_ * screen.y - 200, place.z};
    const eng::Vec3 high{place.x, 0.5f * scale_ * screen.y + 200, place.z};
    const eng::Vec3 from = rising_ ? low : place, to = rising_ ? place : high;
    if (!rising_) target->set_local_position({99999, 99999, 99999});
    parts.From(target, from, k_ * d * static_cast<float>(j), parts.MoveTo(target, to, d, ease_));
  }
  return parts.Lasting(time_);
}

RotateAxisAnimation& RotateAxisAnimation::Setting(Points pos, float time, float k, eng::Ease ease, bool firstWay) {
  pos_ = std::move(pos);
  time_ = time;
  k_ = k;
  ease_ = ease;
  firstWay_ = firstWay;
  return *this;
}

eng::SequencePtr RotateAxisAnimation::SetUp(const Targets& targets) {
  Parts parts(ctx);
  const int n = static_cast<int>(targets.size());
  if (n == 0) return parts.Done();
  for (int i = 0; i < n; ++i) targets[i]->set_local_position(At(pos_, i));
  // RotateX: top first when up2down; RotateY: leftmost first when left2right.
  const std::vector<int> order = aboutX_ ? OrderBy(pos_, n, !firstWay_, false) : OrderBy(pos_, n, firstWay_, true);
  // Halved because there are two passes, each filling half of time_. With time 4, k 0.1 and 11
  // targets, d is 1: the first pass starts its punches from 0 to 1 and ends at 2, where the second
  // begins.
  const float d = time_ / (k_ * static_cast<float>(n - 1) + 1) * 0.5f;
  const float sign = aboutX_ ? (firstWay_ ? -1.0f : 1.0f) : (firstWay_ ? 1.0f : -1.0f);
  const eng::Vec3 axis = aboutX_ ? eng::Vec3{1, 0, 0} : eng::Vec3{0, 1, 0};
  for (int j = 0; j < n; ++j) {
    auto punch = ctx.tweens.PunchRotation(targets[order[j]], axis * (180 * sign), d, 1, 1);
    punch->SetEase(ease_);
    parts.At(k_ * d * static_cast<float>(j), punch);
  }
  // The second pass runs through the targets in reverse with the opposite sign. It starts at half
  // time, when the first pass has ended, so no target is punched twice at once.
  for (int m = 0; m < n; ++m) {
    auto punch = ctx.tweens.PunchRotation(targets[order[n - 1 - m]], axis * (-180 * sign), d, 1, 1);
    punch->SetEase(ease_);
    parts.At(time_ * 0.5f + k_ * d * static_cast<float>(m), punch);
  }
  return parts.Lasting(time_);
}

// --- scale, turn, fade ---

ScaleAnimation& ScaleAnimation::Setting(float scale, float time, int loop, eng::Ease ease) {
  scale_ = scale;
  time_ = time;
  // One pulse is two yoyo legs, out and back, so the count is even and the targets end at the
  // scale they began with. Three pulses in 3 seconds are six legs of 0.5 seconds.
  loops_ = 2 * std::max(loop, 1);
  ease_ = ease;
  return *this;
}

eng::SequencePtr ScaleAnimation::SetUp(const Targets& targets) {
  Parts parts(ctx);
  for (eng::Node* target : targets) {
    auto pulse = ctx.tweens.Scale(target, {scale_, scale_, 1}, time_ / static_cast<float>(loops_));
    pulse->SetEase(ease_).SetLoops(loops_, eng::LoopType::Yoyo);
    parts.At(0, pulse);
  }
  return parts.Done();
}

RoateAnimation& RoateAnimation::Setting(eng::Vec3 eulerAngles, float time, eng::Ease ease) {
  euler_ = eulerAngles;
  time_ = time;
  ease_ = ease;
  return *this;
}

eng::SequencePtr RoateAnimation::SetUp(const Targets& targets) {
  Parts parts(ctx);
  for (eng::Node* target : targets) {
    auto turn = ctx.tweens.Rotate(target, euler_, time_, false);
    // Relative, so the angles are added to the rotation the target already has.
    turn->SetRelative(true).SetEase(ease_);
    parts.At(0, turn);
  }
  return parts.Done();
}

FadeAnimation& FadeAnimation::Setting(float value, float time, eng::Ease ease) {
  value_ = value;
  time_ = time;
  ease_ = ease;
  return *this;
}

eng::SequencePtr FadeAnimation::SetUp(const Targets& targets) {
  Parts parts(ctx);
  for (eng::Node* target : targets)
    target->ForEach([&](eng::Node& n) {
      if (!n.GetComponent<eng::Image>()) return;
      auto fade = ctx.tweens.Fade(&n, value_, time_);
      fade->SetEase(ease_);
      parts.At(0, fade);
    });
  // Targets without images get no fade at all, yet the sequence still takes time_, which keeps the
  // timing of whatever a composite appends after it.
  return parts.Lasting(time_);
}

// --- composites ---

CompositeAnimation& CompositeAnimation::Add(std::unique_ptr<BaseWinAnimation> part) {
  // The composite owns the part from here on. The order of adding is the order of play, and in the
  // group overloads it also decides which group a part gets.
  anis_.push_back(std::move(part));
  return *this;
}

eng::SequencePtr CompositeAnimation::SetUp(const Targets& targets) {
  auto s = ctx.tweens.NewSequence();
  // Every part is set up before the first one plays, so whatever parts place or hide directly in
  // SetUp happens up front, with later parts overriding earlier ones.
  for (auto& part : anis_) s->Append(part->SetUp(targets));
  return s;
}

eng::SequencePtr CompositeAnimation::Play(const std::vector<Targets>& groups, std::function<void()> onComplete,
                                          std::function<void()> onPlaying, eng::Node* host) {
  // Part i animates group i, and each waits for the one before it to end.
  return PlayGroups(groups, groups.size() == anis_.size(), "componentAry.Length != anis.Length",
                    [](eng::Sequence& s, size_t, eng::SequencePtr part) { s.Append(std::move(part)); },
                    std::move(onComplete), std::move(onPlaying), host);
}

eng::SequencePtr CompositeAnimation::Play(float delay, const std::vector<Targets>& groups,
                                          std::function<void()> onComplete, std::function<void()> onPlaying,
                                          eng::Node* host) {
  return PlayGroups(groups, groups.size() == anis_.size(), "componentAry.Length != anis.Length",
                    [delay](eng::Sequence& s, size_t i, eng::SequencePtr part) {
                      // Part i starts at i times the delay whether or not the one before has
                      // ended, so parts may overlap: a delay of 0.5 gives 0, 0.5 and 1.
                      s.Insert(delay * static_cast<float>(i), std::move(part));
                    },
                    std::move(onComplete), std::move(onPlaying), host);
}

eng::SequencePtr CompositeAnimation::Play(const std::vector<float>& delays, const std::vector<Targets>& groups,
                                          std::function<void()> onComplete, std::function<void()> onPlaying,
                                          eng::Node* host) {
  // The delays are start times counted from the beginning of the sequence, not gaps between parts.
  // Extra delays are ignored; too few count as a misfit.
  return PlayGroups(groups, groups.size() == anis_.size() && delays.size() >= anis_.size(),
                    "componentAry.Length " + std::to_string(groups.size()) + " != anis.Length" +
                        std::to_string(anis_.size()),
                    [&delays](eng::Sequence& s, size_t i, eng::SequencePtr part) { s.Insert(delays[i], std::move(part)); },
                    std::move(onComplete), std::move(onPlaying), host);
}

eng::SequencePtr CompositeAnimation::PlayGroups(const std::vector<Targets>& groups, bool fits, const std::string& misfit,
                                                const Placement& place, std::function<void()> onComplete,
                                                std::function<void()> onPlaying, eng::Node* host) {
  auto s = ctx.tweens.NewSequence();
  // Checked before groups[i] is read below. On a misfit the caller gets an empty sequence with
  // nothing attached, so neither onComplete nor onPlaying is called.
  if (!fits) {
    eng::LogError(misfit);
    return s;
  }
  for (size_t i = 0; i < anis_.size(); ++i) place(*s, i, anis_[i]->SetUp(groups[i]));
  Attach(s, std::move(onComplete), std::move(onPlaying), host);
  return s;
}

}  // namespace fx
