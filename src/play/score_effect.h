#pragma once
// The flying score mark that celebrates a completed run: the mark rises and fades, with a burst
// behind it for the larger effects and sparks flying out for the largest. Effect 0 marks a
// 1000-point run, 1 a 2500-point run and 2 a 5000-point run. The table keeps a template and a
// pool; an effect that has played returns itself to the pool and is never destroyed.
#include <memory>
#include <vector>

#include "engine/handle.h"
#include "engine/image.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/particles.h"

class AdaptiveLayout;
class ScoreEffect;
class UISprites;

// A piecewise-linear curve over 0..1 through (time, value) keys in ascending time; it holds its
// first and last values outside them. No keys: 0.
struct EffectCurve {
  std::vector<eng::Vec2> keys;
  float Evaluate(float t) const;
};

// The effect's settings.
struct ScoreEffectSettings {
  float spTime = 0.6f;  // seconds of the burst and the sparks
  float imTime = 1.2f;  // seconds of the mark's flight; the effect ends then
  int sparkCount = 8;
  EffectCurve spWebTCurve;    // burst scale over the burst's time
  EffectCurve spWebMCurve;    // burst hiding (1 hidden) over the burst's time
  EffectCurve sscrImTSCurve;  // mark scale over the flight
  EffectCurve sscrImTPCurve;  // mark rise (× 150) and fade over the flight
};
ScoreEffectSettings DefaultScoreEffectSettings();

using ScoreEffectPool = std::vector<eng::Handle<ScoreEffect>>;

class ScoreEffect : public eng::Behaviour {
 public:
  // The mark's rest position below the screen's centre, in design units of the layout, for the
  // portrait layouts (0, 1) and the landscape ones.
  static constexpr float kPortraitY = -192;
  static constexpr float kLandscapeY = -108;
  // Where the flying score point and the effect sit for `layout` at `scale`, in the table's space.
  static eng::Vec3 RestPosition(int layout, float scale);

  // Builds a hidden effect as the last child of `parent`: its burst, sparks and mark. It registers
  // its layout listener with `layout` at priority 100 and applies (`layoutId`, `scale`) once now.
  // `sprites` must outlive every Play of the effect; `layout` its listeners (which are safe after
  // the effect is gone).
  static ScoreEffect* Create(eng::Node& parent, const ScoreEffectSettings& settings, const UISprites& sprites,
                             AdaptiveLayout& layout, int layoutId, float scale);

  ScoreEffect(const ScoreEffectSettings& settings, const UISprites& sprites);

  // The pool the effect returns to when it has played.
  void SetPool(std::weak_ptr<ScoreEffectPool> pool) { pool_ = std::move(pool); }
  // Shows the effect and plays effect `index` (0-2) from its start.
  void Play(int index);
  // Places the effect for the layout: local position RestPosition, local scale `s`.
  void OnLayoutChange(int i, float s);
  bool playing() const { return playing_; }
  int index() const { return index_; }
  float timer() const { return timer_; }
  const eng::Node* scoreMark() const { return scrImT_.Get(); }
  const eng::Node* burst() const { return spWebT_.Get(); }
  const eng::Node* spark(size_t i) const { return i < particleTs_.size() ? particleTs_[i].Get() : nullptr; }

  void Update(float dt) override;

 private:
  struct Spark {
    eng::Handle<eng::ParticleBurst> particle;
    eng::Handle<eng::Node> trail;
  };
  void Build(eng::Node& root);
  void Set();
  void SetBurst(float scale, float hide);
  void Finish();

  ScoreEffectSettings settings_;
  const UISprites* sprites_;
  float timer_ = 0;
  int index_ = 0;
  bool playing_ = false;
  eng::Handle<eng::Node> spWebT_;
  eng::Handle<eng::Image> spWebImage_;
  eng::Handle<eng::Node> scrImT_;
  eng::Handle<eng::Image> scoreImage_;
  std::vector<eng::Handle<eng::Node>> particleTs_;
  std::vector<Spark> sparks_;
  std::vector<eng::Vec3> targets_;
  std::weak_ptr<ScoreEffectPool> pool_;
};
