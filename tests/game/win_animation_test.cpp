// The celebration's recipes on a bare tween manager: where each leaves its targets, the timing
// of the staggered and pulsing ones, and a composite given the wrong number of groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/image.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/tween.h"
#include "fx/celebration_shapes.h"
#include "fx/win_animation.h"

namespace {

using eng::Ease;
using eng::Vec3;
using fx::Points;

// One frame at 60 a second. Several tolerances below are sized against this step, so changing it
// can break checks that look unrelated.
constexpr float kDt = 1.0f / 60;

// Five numbered targets under one root, each with an image so that the fades have a colour to
// change. A fresh fixture is built for each test, so nothing carries over from one test to
// another.
class Recipes : public ::testing::Test {
 protected:
  Recipes() {
    for (int i = 0; i < 5; ++i) {
      eng::Node* n = root_.AddChild("t" + std::to_string(i));
      n->AddComponent<eng::Image>();
      targets_.push_back(n);
    }
  }
  // Advances in whole frames until the summed time reaches the given seconds, so it may run past
  // by up to a frame.
  void Run(float seconds) {
    for (float t = 0; t < seconds; t += kDt) tweens_.Update(kDt);
  }
  // Compares x and y only; z is not checked.
  static void Near(Vec3 a, Vec3 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 0.05f) << what;
    EXPECT_NEAR(a.y, b.y, 0.05f) << what;
  }

  // The fixed seed makes the random wander take the same course on every run.
  std::mt19937 random_{7};
  eng::TweenManager tweens_;
  // Declared after the tween manager and the generator because it is built from both. The 1080 x
  // 1920 screen is the one the expected off-screen positions below are worked out from.
  fx::FxContext ctx_{tweens_, nullptr, [] { return eng::Vec2{1080, 1920}; }, &random_};
  eng::Node root_{"root"};
  fx::Targets targets_;
};

// One position per target. From lowest to highest the order is 4, 2, 1, 0, 3, which the stagger
// test relies on. None may be the origin, since the corner-circle case divides by the distance
// from it.
const Points kPos = {{-200, 300, 0}, {0, 100, 0}, {200, -100, 0}, {50, 400, 0}, {-100, -300, 0}};

// Each recipe, played to its end (by completing it and by running it out), leaves every target
// where the recipe says.
TEST_F(Recipes, EachLeavesItsTargetsWhereItSays) {
  // A recipe factory, so that every run starts with an unused recipe, and the place where target i
  // has to end.
  struct Case {
    const char* name;
    std::function<std::unique_ptr<fx::BaseWinAnimation>(const fx::FxContext&)> make;
    std::function<Vec3(int)> end;
  };
  const Points path = {{0, 0, 0}, {100, 0, 0}, {100, 50, 0}};
  // Pushes a point out along its ray to half the screen's diagonal plus 200, about 1301 units. For
  // example (0, 100) becomes (0, 1301).
  const auto outside = [](Vec3 p) {
    const float r = std::hypot(1080.0f, 1920.0f) / 2 + 200;
    const float len = std::hypot(p.x, p.y);
    return Vec3{p.x / len * r, p.y / len * r, 0};
  };
  const Case cases[] = {
      {"move: along the path's offsets from each start",
       [&](const fx::FxContext& c) {
         auto a = std::make_unique<fx::MoveAnimation>(c);
         a->Setting(kPos, path, 1, Ease::InSine);
         return a;
       },
       [&](int i) { return kPos[i] + Vec3{100, 50, 0}; }},
      {"delay path: at the path's last point",
       [&](const fx::FxContext& c) {
         auto a = std::make_unique<fx::DelayPathAnimation>(c);
         a->Setting(path, 1.2f, 0.6f, Ease::Linear, 2);
         return a;
       },
       [&](int) { return Vec3{100, 50, 0}; }},
      {"loop: back at its own place on the loop",
       [&](const fx::FxContext& c) {
         auto a = std::make_unique<fx::LoopPathAnimation>(c);
         a->Setting({{-100, 100, 0}, {100, 100, 0}, {100, -100, 0}, {-100, -100, 0}}, 1, Ease::InOutQuart, 2, 2);
         return a;
       },
       // Five targets on a square of side 400 (size 2): the last sits at the closing point.
       [&](int i) {
         // The square is 1600 round, so the targets stand 320 apart from the top left corner on.
         // The first is 320 along the top, at x = -200 + 320 = 120; the second, at 640, has turned
         // the corner and gone 240 down, to y = 200 - 240 = -40.
         const Points places = {{120, 200, 0}, {200, -40, 0}, {40, -200, 0}, {-200, -120, 0}, {-200, 200, 0}};
         return places[i];
       }},
      {"around to centre: at its position",
       [&](const fx::FxContext& c) {
         auto a = std::make_unique<fx::AroundAnimation>(c, true);
         a->Setting(kPos, 0.6f, Ease::InOutQuart, 1);
         return a;
       },
       [&](int i) { return kPos[i]; }},
      {"centre to around: beyond the screen's corner circle on its ray",
       [&](const fx::FxContext& c) {
         auto a = std::make_unique<fx::AroundAnimation>(c, false);
         a->Setting(kPos, 0.7f, Ease::InOutQuart, 1);
         return a;
       },
       [&](int i) { return outside(kPos[i]); }},
      {"down to centre: at its position",
       [&](const fx::FxContext& c) {
         auto a = std::make_unique<fx::VerticalAnimation>(c, true);
         a->Setting(kPos, 0.6f, 0.1f, Ease::Linear, 1, true);
         return a;
       },
       [&](int i) { return kPos[i]; }},
      {"centre to up: above the screen",
       [&](const fx::FxContext& c) {
         // The expected height is half of the 1920 screen plus 200, while each x stays as given.
         auto a = std::make_unique<fx::VerticalAnimation>(c, false);
         a->Setting(kPos, 0.7f, 0.1f, Ease::Linear, 1, true);
         return a;
       },
       [&](int i) { return Vec3{kPos[i].x, 960 + 200, 0}; }},
      {"random wander: home again",
       [&](const fx::FxContext& c) {
         auto a = std::make_unique<fx::RanomMoveAnimation>(c);
         a->Setting(kPos, 2, {864, 864}, 4, Ease::Linear);
         return a;
       },
       [&](int i) { return kPos[i]; }},
      {"turning waves: in place",
       [&](const fx::FxContext& c) {
         auto a = std::make_unique<fx::RotateAxisAnimation>(c, false);
         a->Setting(kPos, 2, 0.05f, Ease::Linear, true);
         return a;
       },
       [&](int i) { return kPos[i]; }},
  };
  for (const Case& c : cases)
    for (const bool complete : {true, false}) {
      // No expected end is (7, 7), so a recipe that never moves its targets fails. It also shows
      // that the ends follow from the positions handed to the recipe, not from where the nodes
      // stood.
      for (eng::Node* t : targets_) t->set_local_position({7, 7, 0});
      auto recipe = c.make(ctx_);
      bool done = false;
      auto sequence = recipe->Play(targets_, [&done] { done = true; });
      EXPECT_TRUE(recipe->isPlaying()) << c.name;
      if (complete) {
        // One frame first, so that the completion meets a sequence already under way.
        tweens_.Update(kDt);
        sequence->Complete();
      } else {
        // The extra tenth of a second, six frames, keeps rounding in the summed time from stopping
        // short of the end.
        Run(sequence->FullDuration() + 0.1f);
      }
      EXPECT_TRUE(done) << c.name;
      EXPECT_FALSE(recipe->isPlaying()) << c.name;
      for (int i = 0; i < 5; ++i) {
        Near(targets_[i]->local_position(), c.end(i), std::string(c.name) + (complete ? " (completed)" : " (run)") +
                                                         " target " + std::to_string(i));
        EXPECT_NEAR(targets_[i]->local_euler().y, 0, 0.5f) << c.name << ": a punch settles back";
      }
    }
}

TEST_F(Recipes, ScaleTurnAndFadeEndAsSaid) {
  fx::ScaleAnimation pulse(ctx_);
  pulse.Setting(1.1f, 1, 2, Ease::Linear);
  auto s = pulse.Play(targets_);
  // Two pulses in one second: the first peak at 0.25 s, back at 0.5 s.
  Run(0.25f);
  // The pulse covers 0.1 of scale in 15 frames, about 0.007 a frame, so a tolerance of 0.01 still
  // admits being one frame off.
  EXPECT_NEAR(targets_[0]->local_scale().x, 1.1f, 0.01f);
  Run(0.25f);
  EXPECT_NEAR(targets_[0]->local_scale().x, 1.0f, 0.01f);
  Run(0.25f);
  EXPECT_NEAR(targets_[0]->local_scale().x, 1.1f, 0.01f);
  // Called at the second peak, so the scale has to jump to its end value.
  s->Complete();
  EXPECT_NEAR(targets_[0]->local_scale().x, 1.0f, 1e-3f);

  fx::RoateAnimation turn(ctx_);
  // A start other than zero tells a turn by -360 from a turn to -360.
  targets_[1]->set_local_euler({0, 0, 30});
  turn.Setting({0, 0, -360}, 0.3f, Ease::Linear);
  auto t = turn.Play({targets_[1]});
  Run(0.15f);
  // The turn makes 20 degrees a frame, so a tolerance of 8 does not forgive even one frame too
  // many or too few.
  EXPECT_NEAR(targets_[1]->local_euler().z, 30 - 180, 8) << "halfway round, from where it stood";
  t->Complete();
  // The angle is expected as -330, not wrapped round to 30.
  EXPECT_NEAR(targets_[1]->local_euler().z, 30 - 360, 1e-3f);

  eng::Node* child = targets_[2]->AddChild("face");
  child->AddComponent<eng::Image>();
  fx::FadeAnimation fade(ctx_);
  fade.Setting(0, 0.5f, Ease::Linear);
  // Completed without a single update: completing alone must carry the alpha to its end.
  fade.Play({targets_[2]})->Complete();
  EXPECT_EQ(targets_[2]->GetComponent<eng::Image>()->color().a, 0);
  EXPECT_EQ(child->GetComponent<eng::Image>()->color().a, 0) << "the images beneath fade too";
}

// With k = 1 the targets rise one after another, each over time / n; with k = 0 all at once
// over the whole time.
TEST_F(Recipes, RisingTargetsStaggerByTheirHeight) {
  for (const float k : {1.0f, 0.0f}) {
    fx::VerticalAnimation rise(ctx_, true);
    rise.Setting(kPos, 1, k, Ease::Linear, 1, true);
    auto s = rise.Play(targets_);
    // The lowest position goes to the target that was lowest: target 4 (y -300) goes first.
    Run(k == 1 ? 0.2f + 2 * kDt : 0.5f);
    // Each rise lasts 1 / 5 = 0.2 s. The two extra frames let target 4 arrive, and leave target 2,
    // next in height, barely started.
    if (k == 1) {
      Near(targets_[4]->local_position(), kPos[4], "the first target has arrived after time / 5");
      EXPECT_LT(targets_[2]->local_position().y, kPos[2].y - 100) << "the second is still rising";
    } else {
      for (int i = 0; i < 5; ++i) EXPECT_LT(targets_[i]->local_position().y, kPos[i].y - 10) << "all still rising";
    }
    // Ends this sequence before the next pass plays a new recipe on the same targets.
    s->Complete();
  }
}

TEST_F(Recipes, ShowPathHidesEachTargetUntilItsTurn) {
  fx::ShowPathAnimation show(ctx_);
  show.Setting({{{0, 0, 0}, {100, 0, 0}}, {{0, 100, 0}, {100, 100, 0}}}, 1, 2);
  auto s = show.Play(targets_);
  // Hidden by the call to play itself, before any update has run.
  for (eng::Node* t : targets_) EXPECT_FALSE(t->active_self());
  Run(0.5f);
  EXPECT_TRUE(targets_[0]->active_self());
  EXPECT_FALSE(targets_[4]->active_self());
  s->Complete();
  for (eng::Node* t : targets_) EXPECT_TRUE(t->active_self());
  // Spread along both strokes by length, no segment joining them: the last ends the second.
  Near(targets_[4]->local_position(), {200, 200, 0}, "end of the second stroke");
  // At size 2 each stroke is 200 long, 400 together, so the five targets stand 80 apart. Target 1
  // is at 160 on the first stroke; target 2, at 240, would already be 40 into the second.
  Near(targets_[1]->local_position(), {160, 0, 0}, "on the first stroke");
}

TEST_F(Recipes, ACompositeWithTheWrongGroupCountPlaysNothing) {
  // Has to exist before the plays below, whose messages it collects.
  eng::LogCapture log;
  fx::CompositeAnimation composite(ctx_);
  for (int i = 0; i < 3; ++i) {
    auto part = std::make_unique<fx::FadeAnimation>(ctx_);
    part->Setting(0, 1, Ease::Linear);
    composite.Add(std::move(part));
  }
  // Two groups for three parts. The caller still gets a sequence it can use, only one of no
  // length.
  auto s = composite.Play({targets_, targets_});
  EXPECT_EQ(s->duration(), 0);
  // The list of floats matches the groups in number, but neither matches the three parts.
  auto d = composite.Play(std::vector<float>{0, 1}, {targets_, targets_});
  EXPECT_EQ(d->duration(), 0);
  // Half of the one-second fade: had a part started, its alpha would be visibly below 1 by now.
  Run(0.5f);
  EXPECT_EQ(targets_[0]->GetComponent<eng::Image>()->color().a, 1) << "nothing faded";
  const auto& lines = log.lines();
  // Lines are compared whole, spacing included. The two texts differ, so each form of the call
  // must have logged its own.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "componentAry.Length != anis.Length"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "componentAry.Length 2 != anis.Length3"), lines.end());
}

TEST(CelebrationShapes, HaveTheSizesTheDirectorExpects) {
  const fx::CelebrationShapes& s = fx::Shapes();
  EXPECT_EQ(s.loopPaths.size(), 7u);
  EXPECT_EQ(s.snowflakePaths.size(), 6u);
  for (const fx::Picture* p : {&s.butterflyPos, &s.eiffelTowerPos, &s.eiffelTowerPos_L, &s.boatPos, &s.musicNotePos,
                               &s.bananaPos, &s.snowflakePos, &s.diamondPos}) {
    EXPECT_EQ(p->size(), 52u);
    // On screen in design units (1080 x 1920 or 1920 x 1080); the tall tower only in portrait.
    const float height = p == &s.eiffelTowerPos ? 960 : 540;
    for (const auto& point : *p) {
      // Points are measured from the centre, so 540 is half of the 1080 side and fits the width in
      // both orientations.
      EXPECT_LE(std::fabs(point.pos.x), 540);
      EXPECT_LE(std::fabs(point.pos.y), height);
    }
  }
  // From here on only the counts are pinned, not the coordinates.
  EXPECT_EQ(s.ballMovePos.size(), 13u);
  EXPECT_EQ(s.fireworksPos.size(), 13u);
  EXPECT_EQ(s.circleTurnSmallPaths.size(), 4u);
  EXPECT_EQ(s.wavePaths.size(), 4u);
  EXPECT_FALSE(s.carPath.empty());
}

}  // namespace
