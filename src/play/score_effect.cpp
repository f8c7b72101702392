/*
 * Builds and animates the score mark with its burst, sparks and trails. Create makes the nodes
 * once and hides them; Play shows them, and Set puts back every value that an earlier run may have
 * changed, because pooled effects are reused. Update then derives each frame from one timer, with
 * the mark on the longer flight time and the burst and sparks on their own. When the flight is
 * over, Finish hides the node and hands the effect to its pool.
 */
#include "play/score_effect.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>

#include "engine/node.h"
#include "engine/wake.h"
#include "layout/adaptive_layout.h"
#include "res/ui_sprites.h"

namespace {

constexpr std::string_view kMarks[] = {"score_1000", "score_2500", "score_5000"};
constexpr float kSparkReach = 1000;
constexpr float kTrailFactor = 2.5f;
constexpr float kRise = 150;
constexpr float kMarkStartScale = 0.5f;
constexpr float kBurstStartScale = 0.3f;
constexpr float kBurstStartHide = 0.5f;
constexpr eng::Vec2 kTrailSize{24, 24};

eng::Image* AddPicture(eng::Node& node) {
  auto* image = node.AddComponent<eng::Image>();
  image->set_raycast_target(false);
  return image;
}

// A null sprite clears the picture but leaves the node's size as it was.
void ShowNative(eng::Node& node, eng::Image& image, eng::SpritePtr sprite) {
  if (sprite) node.set_size({static_cast<float>(sprite->rect.w), static_cast<float>(sprite->rect.h)});
  image.set_sprite(std::move(sprite));
}

// Replaces the whole colour with white at this alpha, so any tint is lost. The clamp covers curves
// whose values leave 0 to 1.
void SetAlpha(eng::Image& image, float alpha) { image.set_color({1, 1, 1, std::clamp(alpha, 0.0f, 1.0f)}); }

}  // namespace

float EffectCurve::Evaluate(float t) const {
  if (keys.empty()) return 0;
  if (t <= keys.front().x) return keys.front().y;
  for (size_t i = 1; i < keys.size(); ++i) {
    const eng::Vec2 a = keys[i - 1];
    const eng::Vec2 b = keys[i];
    // Interpolates within the first segment that ends at or after t. Between keys (0, 0.5) and
    // (0.15, 1.15), t = 0.075 gives 0.825.
    if (t <= b.x) return b.x > a.x ? a.y + (b.y - a.y) * (t - a.x) / (b.x - a.x) : b.y;
  }
  return keys.back().y;
}

ScoreEffectSettings DefaultScoreEffectSettings() {
  ScoreEffectSettings s;
  s.spWebTCurve.keys = {{0, 0.3f}, {0.35f, 1.3f}, {1, 1.6f}};
  // These values hide, they do not show: the burst starts half hidden, is clearest (0.1) at 0.3 of
  // its time and is gone at the end.
  s.spWebMCurve.keys = {{0, 0.5f}, {0.3f, 0.1f}, {1, 1}};
  s.sscrImTSCurve.keys = {{0, 0.5f}, {0.15f, 1.15f}, {0.25f, 1}, {1, 1}};
  // One curve drives both height and fade: at 0.6 of the flight its 0.15 means 22.5 units up and
  // alpha 0.85.
  s.sscrImTPCurve.keys = {{0, 0}, {0.6f, 0.15f}, {1, 1}};
  return s;
}

eng::Vec3 ScoreEffect::RestPosition(int layout, float scale) {
  // The offset is in design units and grows with the scale: layout 1 at scale 1.5 gives y = -288.
  return {0, (layout <= 1 ? kPortraitY : kLandscapeY) * scale, 0};
}

ScoreEffect* ScoreEffect::Create(eng::Node& parent, const ScoreEffectSettings& settings, const UISprites& sprites,
                                 AdaptiveLayout& layout, int layoutId, float scale) {
  eng::Node* root = parent.AddChild("ScoreEffect");
  auto* effect = root->AddComponent<ScoreEffect>(settings, sprites);
  effect->Build(*root);
  root->SetActive(false);
  layout.AddLinser(
      [self = eng::Handle<ScoreEffect>(effect)](int i, float s) {
        if (ScoreEffect* e = self.Get()) e->OnLayoutChange(i, s);
      },
      100);
  effect->OnLayoutChange(layoutId, scale);
  return effect;
}

ScoreEffect::ScoreEffect(const ScoreEffectSettings& settings, const UISprites& sprites)
    : settings_(settings), sprites_(&sprites) {}

// The burst is added first and the mark last, so that the mark lies over the burst and the sparks.
// The particle, trail and target lists are filled in step and share one index, which Update relies
// on.
void ScoreEffect::Build(eng::Node& root) {
  eng::Node* burst = root.AddChild("Burst");
  spWebT_ = burst;
  spWebImage_ = AddPicture(*burst);
  const int n = std::max(0, settings_.sparkCount);
  for (int i = 0; i < n; ++i) {
    // Spreads the sparks evenly around a circle. With 8 sparks they are 45 degrees apart, and
    // spark 2 heads straight up to (0, 1000). A count of 0 never enters the loop, so nothing is
    // divided by it.
    const float angle = 2 * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(n);
    targets_.push_back(eng::Vec3{std::cos(angle), std::sin(angle), 0} * kSparkReach);
    eng::Node* spark = root.AddChild("Spark" + std::to_string(i));
    eng::ParticleSettings look;
    look.count = 6;
    look.lifetime_min = 0.3f;
    look.lifetime_max = 0.6f;
    look.speed_min = 20;
    look.speed_max = 80;
    look.end_scale = 0.2f;
    auto* particle = spark->AddComponent<eng::ParticleBurst>(look);
    eng::Node* trail = root.AddChild("Trail" + std::to_string(i));
    trail->set_size(kTrailSize);
    AddPicture(*trail);
    trail->SetActive(false);
    particleTs_.emplace_back(spark);
    sparks_.push_back({particle, trail});
  }
  eng::Node* mark = root.AddChild("Score");
  scrImT_ = mark;
  scoreImage_ = AddPicture(*mark);
}

void ScoreEffect::Play(int index) {
  index_ = index;
  playing_ = true;
  node().SetActive(true);
  Set();
  if (eng::Image* image = scoreImage_.Get()) image->set_color(eng::Color::White());
}

void ScoreEffect::OnLayoutChange(int i, float s) {
  node().set_local_position(RestPosition(i, s));
  node().set_local_scale({s, s, 1});
}

// Uses index_, so Play must store it first. Restarts the timer and resets mark, sparks and burst
// for that effect.
void ScoreEffect::Set() {
  timer_ = 0;
  eng::Node* mark = scrImT_.Get();
  eng::Image* image = scoreImage_.Get();
  if (mark && image) {
    image->set_color(eng::Color::White());
    // An index without a picture gives the mark a null sprite instead of reading past the table.
    const bool known = index_ >= 0 && index_ < static_cast<int>(std::size(kMarks));
    ShowNative(*mark, *image, known ? sprites_->UISprite(kMarks[index_]) : nullptr);
    mark->set_local_scale({kMarkStartScale, kMarkStartScale, 1});
    mark->set_local_position({});
  }
  node().SetAsLastSibling();
  const eng::SpritePtr spark = index_ > 1 ? sprites_->UISprite("spark") : nullptr;
  for (const Spark& s : sparks_) {
    eng::ParticleBurst* particle = s.particle.Get();
    eng::Node* trail = s.trail.Get();
    if (trail) {
      trail->SetActive(false);
      trail->set_local_position({});
    }
    if (!particle) continue;
    particle->node().set_local_position({});
    if (index_ > 1) {
      if (trail) {
        // Fetched pictures stay on the nodes, so a replay from the pool sets only those still
        // lacking one.
        if (auto* picture = trail->GetComponent<eng::Image>(); picture && !picture->sprite()) picture->set_sprite(spark);
        trail->SetActive(true);
      }
      if (!particle->settings().sprite) particle->settings().sprite = spark;
      particle->Play();
    } else {
      // A reused effect may still hold particles from a larger play; the smaller effects must not
      // show them.
      particle->Clear();
    }
  }
  if (eng::Node* burst = spWebT_.Get(); burst && index_ > 0) {
    if (eng::Image* picture = spWebImage_.Get(); picture && !picture->sprite())
      ShowNative(*burst, *picture, sprites_->UISprite("score_burst"));
    SetBurst(kBurstStartScale, kBurstStartHide);
  } else {
    // Hiding 1 means alpha 0: effect 0 keeps its burst node but shows nothing of it.
    SetBurst(kBurstStartScale, 1);
  }
}

void ScoreEffect::SetBurst(float scale, float hide) {
  if (eng::Node* burst = spWebT_.Get()) burst->set_local_scale({scale, scale, 1});
  if (eng::Image* picture = spWebImage_.Get()) SetAlpha(*picture, 1 - hide);
}

void ScoreEffect::Update(float dt) {
  if (!playing_) return;
  // The frame loop may sleep at rest, so the running animation asks for its next frame itself.
  eng::WakeNow();
  if (timer_ >= settings_.imTime) {
    Finish();
    return;
  }
  const float t = settings_.imTime > 0 ? timer_ / settings_.imTime : 1;
  const float rise = settings_.sscrImTPCurve.Evaluate(t);
  if (eng::Node* mark = scrImT_.Get()) {
    const float scale = settings_.sscrImTSCurve.Evaluate(t);
    mark->set_local_scale({scale, scale, 1});
    mark->set_local_position({0, kRise * rise, 0});
  }
  if (eng::Image* image = scoreImage_.Get()) SetAlpha(*image, 1 - rise);
  if (index_ > 0) {
    // Not clamped: 0.9 s into a 0.6 s burst u is 1.5. The curves then hold their last values,
    // which keeps the default burst hidden, while the sparks go on outward.
    const float u = settings_.spTime > 0 ? timer_ / settings_.spTime : 1;
    SetBurst(settings_.spWebTCurve.Evaluate(u), settings_.spWebMCurve.Evaluate(u));
    if (index_ > 1) {
      for (size_t i = 0; i < sparks_.size(); ++i) {
        if (eng::ParticleBurst* particle = sparks_[i].particle.Get()) particle->node().set_local_position(targets_[i] * u);
        // Trails run ahead of their sparks: at u = 0.5 a spark is 500 units out and its trail
        // 1250.
        if (eng::Node* trail = sparks_[i].trail.Get()) trail->set_local_position(targets_[i] * (u * kTrailFactor));
      }
    }
  }
  // Advanced last, so the first frame after Play draws the exact start of the curves.
  timer_ += dt;
}

// The effect is idle and hidden before it enters the pool, so whoever takes it can call Play at
// once. If the pool is gone or was never set, it just stays hidden.
void ScoreEffect::Finish() {
  playing_ = false;
  node().SetActive(false);
  if (const std::shared_ptr<ScoreEffectPool> pool = pool_.lock()) pool->emplace_back(this);
}
