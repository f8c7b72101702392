#pragma once
// The celebration's recipes: each is configured once with positions, a duration and an easing
// curve and then builds a tween sequence for any list of target nodes, moving, turning, scaling
// or fading them in its own pattern. CompositeAnimation chains or overlaps recipes.
//
// Positions are local positions of the targets in pixels (origin at the screen's centre, y up).
// Every target's part starts at time 0 of the sequence unless a recipe says otherwise; an
// "instant move" is a 0.001 s move at the start of a part that puts the target in place.
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/tween.h"

namespace eng {
class Node;
class TaskRunner;
}  // namespace eng

namespace fx {

using Targets = std::vector<eng::Node*>;
using Points = std::vector<eng::Vec3>;

// What every recipe builds with: the tweens, the tasks of the per-frame report, the screen size in
// pixels and the random generator of the random recipes. All must outlive the recipes.
struct FxContext {
  eng::TweenManager& tweens;
  eng::TaskRunner* tasks = nullptr;
  std::function<eng::Vec2()> screen;
  std::mt19937* random = nullptr;

  eng::Vec2 Screen() const { return screen ? screen() : eng::Vec2{1080, 1920}; }
  // Uniform in [lo, hi].
  float Uniform(float lo, float hi) const;
};

constexpr float kInstant = 0.001f;

class BaseWinAnimation {
 public:
  explicit BaseWinAnimation(const FxContext& context) : ctx(context) {}
  virtual ~BaseWinAnimation() = default;

  // Builds the sequence and plays it: isPlaying holds until it completes or dies; onComplete runs
  // at its completion (a jump to the end included); onPlaying runs once a frame while it plays,
  // from a task on `host` (both needed).
  eng::SequencePtr Play(const Targets& targets, std::function<void()> onComplete = {},
                        std::function<void()> onPlaying = {}, eng::Node* host = nullptr);
  virtual eng::SequencePtr SetUp(const Targets& targets) = 0;
  bool isPlaying() const { return *playing_; }

 protected:
  // Attaches the start, kill and completion handling and the per-frame report.
  void Attach(const eng::SequencePtr& sequence, std::function<void()> onComplete, std::function<void()> onPlaying,
              eng::Node* host);
  eng::TweenPtr InstantMove(eng::Node* target, eng::Vec3 to) const;
  eng::TweenPtr Path(eng::Node* target, Points points, float time, eng::Ease ease) const;

  const FxContext& ctx;

 private:
  std::shared_ptr<bool> playing_ = std::make_shared<bool>(false);
};

class MoveAnimation final : public BaseWinAnimation {
 public:
  using BaseWinAnimation::BaseWinAnimation;
  MoveAnimation& Setting(Points pos, Points path, float time, eng::Ease ease);
  eng::SequencePtr SetUp(const Targets& targets) override;

 private:
  Points pos_, offsets_;
  float time_ = 1;
  eng::Ease ease_ = eng::Ease::Linear;
};

class DelayPathAnimation final : public BaseWinAnimation {
 public:
  using BaseWinAnimation::BaseWinAnimation;
  DelayPathAnimation& Setting(Points path, float time, float lastDelay, eng::Ease ease, int loop);
  eng::SequencePtr SetUp(const Targets& targets) override;

 private:
  Points path_;
  float pathTime_ = 1, lastDelay_ = 0;
  eng::Ease ease_ = eng::Ease::Linear;
  int loop_ = 1;
};

class LoopPathAnimation final : public BaseWinAnimation {
 public:
  using BaseWinAnimation::BaseWinAnimation;
  LoopPathAnimation& Setting(Points path, float time, eng::Ease ease, int loop, float size);
  eng::SequencePtr SetUp(const Targets& targets) override;
  // The place of target i of n on the loop (exposed for the tests and the car).
  eng::Vec3 PlaceOf(int i, int n) const;

 private:
  Points loop_;  // closed: the first point again at the end
  std::vector<float> lengths_;
  float time_ = 1;
  eng::Ease ease_ = eng::Ease::Linear;
  int loops_ = 1;
};

class RectangleAnimation final : public BaseWinAnimation {
 public:
  using BaseWinAnimation::BaseWinAnimation;
  RectangleAnimation& Setting(eng::Vec2 offSize, float time, eng::Ease ease, int loop);
  eng::SequencePtr SetUp(const Targets& targets) override;

 private:
  eng::Vec2 off_;
  float time_ = 1;
  eng::Ease ease_ = eng::Ease::Linear;
  int loop_ = 1;
};

class ShowPathAnimation final : public BaseWinAnimation {
 public:
  using BaseWinAnimation::BaseWinAnimation;
  ShowPathAnimation& Setting(std::vector<Points> paths, float time, float size);
  eng::SequencePtr SetUp(const Targets& targets) override;

 private:
  struct Segment {
    eng::Vec3 a, b;
    float from = 0, to = 0;
  };
  std::vector<Segment> segments_;
  float total_ = 0;
  float time_ = 1;
};

class SnowflakeAniamtion final : public BaseWinAnimation {
 public:
  using BaseWinAnimation::BaseWinAnimation;
  SnowflakeAniamtion& Setting(std::vector<Points> paths, float time, float lastDelay, int loop, float size,
                              eng::Ease ease);
  eng::SequencePtr SetUp(const Targets& targets) override;

 private:
  std::vector<Points> paths_;
  float legTime_ = 1, lastDelay_ = 0;
  int loop_ = 1;
  eng::Ease ease_ = eng::Ease::Linear;
};

class RanomMoveAnimation final : public BaseWinAnimation {
 public:
  using BaseWinAnimation::BaseWinAnimation;
  RanomMoveAnimation& Setting(Points pos, float time, eng::Vec2 size, int points, eng::Ease ease);
  eng::SequencePtr SetUp(const Targets& targets) override;

 private:
  Points pos_;
  float time_ = 1;
  eng::Vec2 size_;
  int points_ = 4;
  eng::Ease ease_ = eng::Ease::Linear;
};

// From beyond the screen's corners to the positions (AroundToCenter), or the reverse.
class AroundAnimation final : public BaseWinAnimation {
 public:
  AroundAnimation(const FxContext& context, bool toCenter) : BaseWinAnimation(context), toCenter_(toCenter) {}
  AroundAnimation& Setting(Points pos, float time, eng::Ease ease, float scale);
  eng::SequencePtr SetUp(const Targets& targets) override;
  eng::Vec3 OutsidePoint(eng::Vec3 p) const;

 private:
  bool toCenter_;
  Points pos_;
  float time_ = 1, scale_ = 1;
  eng::Ease ease_ = eng::Ease::Linear;
};
inline std::unique_ptr<AroundAnimation> AroundToCenterAnimation(const FxContext& c) {
  return std::make_unique<AroundAnimation>(c, true);
}
inline std::unique_ptr<AroundAnimation> CenterToAroundAnimation(const FxContext& c) {
  return std::make_unique<AroundAnimation>(c, false);
}

// Rising from below the screen to the positions (DownToCenter), or from the positions out over
// the top (CenterToUp), one after another by height.
class VerticalAnimation final : public BaseWinAnimation {
 public:
  VerticalAnimation(const FxContext& context, bool rising) : BaseWinAnimation(context), rising_(rising) {}
  VerticalAnimation& Setting(Points pos, float time, float k, eng::Ease ease, float scale, bool down2up);
  eng::SequencePtr SetUp(const Targets& targets) override;

 private:
  bool rising_;
  Points pos_;
  float time_ = 1, k_ = 0, scale_ = 1;
  eng::Ease ease_ = eng::Ease::Linear;
  bool down2up_ = true;
};

// Two waves of half-turn punches about the horizontal (RotateX) or vertical (RotateY) axis.
class RotateAxisAnimation final : public BaseWinAnimation {
 public:
  RotateAxisAnimation(const FxContext& context, bool aboutX) : BaseWinAnimation(context), aboutX_(aboutX) {}
  // `firstWay`: up2down for RotateX, left2right for RotateY.
  RotateAxisAnimation& Setting(Points pos, float time, float k, eng::Ease ease, bool firstWay);
  eng::SequencePtr SetUp(const Targets& targets) override;

 private:
  bool aboutX_;
  Points pos_;
  float time_ = 1, k_ = 0;
  eng::Ease ease_ = eng::Ease::Linear;
  bool firstWay_ = true;
};

class ScaleAnimation final : public BaseWinAnimation {
 public:
  using BaseWinAnimation::BaseWinAnimation;
  ScaleAnimation& Setting(float scale, float time, int loop, eng::Ease ease);
  eng::SequencePtr SetUp(const Targets& targets) override;

 private:
  float scale_ = 1, time_ = 1;
  int loops_ = 2;
  eng::Ease ease_ = eng::Ease::Linear;
};

class RoateAnimation final : public BaseWinAnimation {
 public:
  using BaseWinAnimation::BaseWinAnimation;
  RoateAnimation& Setting(eng::Vec3 eulerAngles, float time, eng::Ease ease);
  eng::SequencePtr SetUp(const Targets& targets) override;

 private:
  eng::Vec3 euler_;
  float time_ = 1;
  eng::Ease ease_ = eng::Ease::Linear;
};

class FadeAnimation final : public BaseWinAnimation {
 public:
  using BaseWinAnimation::BaseWinAnimation;
  FadeAnimation& Setting(float value, float time, eng::Ease ease);
  eng::SequencePtr SetUp(const Targets& targets) override;

 private:
  float value_ = 0, time_ = 1;
  eng::Ease ease_ = eng::Ease::Linear;
};

class CompositeAnimation final : public BaseWinAnimation {
 public:
  using BaseWinAnimation::BaseWinAnimation;
  using BaseWinAnimation::Play;
  CompositeAnimation& Add(std::unique_ptr<BaseWinAnimation> part);
  size_t size() const { return anis_.size(); }
  // Every part on the same targets, one after another.
  eng::SequencePtr SetUp(const Targets& targets) override;
  // Part i on groups[i]: one after another; at i × delay; at delays[i]. A group count unlike the
  // part count is logged and gives an empty sequence.
  eng::SequencePtr Play(const std::vector<Targets>& groups, std::function<void()> onComplete = {},
                        std::function<void()> onPlaying = {}, eng::Node* host = nullptr);
  eng::SequencePtr Play(float delay, const std::vector<Targets>& groups, std::function<void()> onComplete = {},
                        std::function<void()> onPlaying = {}, eng::Node* host = nullptr);
  eng::SequencePtr Play(const std::vector<float>& delays, const std::vector<Targets>& groups,
                        std::function<void()> onComplete = {}, std::function<void()> onPlaying = {},
                        eng::Node* host = nullptr);

 private:
  // Where part i's sequence goes in the whole.
  using Placement = std::function<void(eng::Sequence&, size_t, eng::SequencePtr)>;
  // Each part on its group, placed; with `fits` false `misfit` is logged and the sequence is empty.
  eng::SequencePtr PlayGroups(const std::vector<Targets>& groups, bool fits, const std::string& misfit,
                              const Placement& place, std::function<void()> onComplete,
                              std::function<void()> onPlaying, eng::Node* host);

  std::vector<std::unique_ptr<BaseWinAnimation>> anis_;
};

// Cumulative lengths along a polyline (first 0).
std::vector<float> CumulativeLengths(const Points& points);

}  // namespace fx
