/*
 * Steps a TweenManager by hand with fixed frame lengths and compares node values, callback logs
 * and counts with numbers worked out beforehand. The curve tests call Evaluate directly; the
 * others build tweens or sequences on a small node tree, or on plain floats, and drive them
 * through Update. Nothing moves on its own, so a tween first shows an effect in the Update after
 * its creation, or at once when Complete or Restart is called on it. Frame lengths mostly divide
 * the durations evenly, which lets a test name the exact frame of a callback.
 */
#include "engine/tween.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/text.h"

using eng::Ease;
using eng::LoopType;
using eng::Node;
using eng::TweenManager;
using eng::TweenPtr;
using eng::Vec3;

namespace {

using Log = std::vector<std::string>;

// Callbacks made by Note and the steps made by Frames share frame_ and log_, which is how a log
// entry tells the frame it fired in. Members are destroyed in reverse order, so the node tree goes
// before the manager that animates it.
class TweenTest : public ::testing::Test {
 protected:
  // Steps n frames of dt seconds; answers the frame count so far.
  int Frames(int n, float dt) {
    for (int i = 0; i < n; ++i) {
      // Counted before the update, so a callback fired by the first Update reads 1. A callback
      // fired by Complete between updates carries the number of the last frame stepped.
      ++frame_;
      tweens_.Update(dt);
    }
    return frame_;
  }
  // Callback that appends `what@frame` to the log.
  eng::Tween::Callback Note(std::string what) {
    // The text is copied into the callback, but frame_ is read when the callback fires, not when
    // Note is called.
    return [this, what] { log_.push_back(what + "@" + std::to_string(frame_)); };
  }

  TweenManager tweens_;
  Node root_{"root"};
  // Initialised through root_, so it must stay declared after it.
  Node* node_ = root_.AddChild("target");
  Log log_;
  int frame_ = 0;
};

// --- easing curves ---

struct CurvePoint {
  Ease ease;
  float t;
  float value;
};

// The values follow from the usual formulas: InOutQuart at 0.25 is 8 * 0.25^4 = 0.03125, and
// InBounce at 0.5 mirrors OutBounce, 1 - 0.765625 = 0.234375.
TEST(EaseTest, CurvesHaveTheirStandardShape) {
  const CurvePoint points[] = {
      {Ease::Linear, 0.3f, 0.3f},        {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InCubic, 0.5f, 0.125f},     {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutQuart, 0.25f, 0.03125f}, {Ease::OutQuint, 0.5f, 0.96875f},
      {Ease::InSine, 0.5f, 0.2928932f},  {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::InExpo, 0.5f, 0.03125f},    {Ease::OutCirc, 0.5f, 0.8660254f},
      {Ease::InBack, 0.5f, -0.0876975f}, {Ease::OutElastic, 0.5f, 1.015625f},
      {Ease::OutBounce, 0.5f, 0.765625f}, {Ease::InBounce, 0.5f, 0.234375f},
      {Ease::Unset, 0.5f, 0.75f},  // the default, OutQuad
  };
  // The tolerance is needed because the sine, circle and back values are rounded decimals.
  for (const auto& p : points)
    EXPECT_NEAR(eng::Evaluate(p.ease, p.t), p.value, 1e-5f) << static_cast<int>(p.ease) << " at " << p.t;
}

// The ends are compared exactly because a raw formula may miss them: 2^(10(t - 1)) for InExpo
// gives about 0.001 at 0, not 0. The input -3 checks that times before the start are held at 0.
TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOneByName) {
  const char* names[] = {"Linear", "InSine", "OutSine", "InOutSine", "InQuad", "OutQuad", "InOutQuad",
                         "InCubic", "OutCubic", "InOutCubic", "InQuart", "OutQuart", "InOutQuart",
                         "InQuint", "OutQuint", "InOutQuint", "InExpo", "OutExpo", "InOutExpo", "InCirc",
                         "OutCirc", "InOutCirc", "InElastic", "OutElastic", "InOutElastic", "InBack",
                         "OutBack", "InOutBack", "InBounce", "OutBounce", "InOutBounce"};
  for (const char* name : names) {
    const Ease e = eng::EaseFromName(name);
    // Must stop here on an unknown name: Unset evaluates as OutQuad, which also runs from 0 to 1
    // and would pass the checks below.
    ASSERT_NE(e, Ease::Unset) << name;
    EXPECT_EQ(eng::Evaluate(e, 0), 0.0f) << name;
    EXPECT_EQ(eng::Evaluate(e, 1), 1.0f) << name;
    EXPECT_EQ(eng::Evaluate(e, -3), 0.0f) << name;
  }
  // Names are matched with their case, and an unknown or empty one answers Unset rather than
  // failing.
  EXPECT_EQ(eng::EaseFromName("outquad"), Ease::Unset);
  EXPECT_EQ(eng::EaseFromName(""), Ease::Unset);
}

// --- single tweens ---

struct MoveCase {
  Ease ease;
  float duration;
  float dt;
  int frames;     // frame on which the tween ends
  float halfway;  // x after half of those frames, out of 100
};

// Each case runs to half its frames, then to one frame before the end, then over it. With five
// frames that is 2, 2 and 1. The 1/60 s case also shows that the rounding of sixty added steps
// neither delays the end nor leaves x beside 100.
TEST_F(TweenTest, MoveEndsExactlyOnItsLastFrameForEachEase) {
  const MoveCase cases[] = {
      {Ease::Linear, 0.5f, 0.1f, 5, 40.0f},   // two frames of five: 0.2 s
      {Ease::Unset, 1.0f, 0.25f, 4, 75.0f},   // default OutQuad
      {Ease::InQuad, 1.0f, 0.25f, 4, 25.0f},
      {Ease::InOutSine, 1.0f, 1 / 60.0f, 60, 50.0f},
      {Ease::OutBounce, 1.0f, 0.125f, 8, 76.5625f},
  };
  for (const auto& c : cases) {
    // A new node for each case, so that every move starts from x = 0.
    Node* n = root_.AddChild("mover");
    int completions = 0;
    TweenPtr t = tweens_.Move(n, {100, 0, 0}, c.duration);
    t->SetEase(c.ease).OnComplete([&] { ++completions; });
    const int half = c.frames / 2;
    Frames(half, c.dt);
    EXPECT_NEAR(n->local_position().x, c.halfway, 1e-3f) << static_cast<int>(c.ease);
    Frames(c.frames - half - 1, c.dt);
    EXPECT_EQ(completions, 0) << static_cast<int>(c.ease);
    EXPECT_TRUE(t->playing());
    Frames(1, c.dt);
    EXPECT_EQ(completions, 1) << static_cast<int>(c.ease);
    EXPECT_EQ(n->local_position().x, 100.0f) << static_cast<int>(c.ease);
    // The manager lets go of a finished tween even while `t` still holds it.
    EXPECT_EQ(tweens_.size(), 0u);
  }
}

// The start is read in the first Update, not at creation: halfway from 50 to 100 is 75, where a
// start captured at creation would give 50.
TEST_F(TweenTest, TweenCreatedThisFrameWaitsForTheNextUpdateAndCapturesItsStartThen) {
  TweenPtr t = tweens_.Move(node_, {100, 0, 0}, 1);
  t->SetEase(Ease::Linear);
  node_->set_local_position({50, 0, 0});  // after creation, before the first Update
  EXPECT_EQ(node_->local_position().x, 50.0f);
  Frames(1, 0.5f);
  EXPECT_FLOAT_EQ(node_->local_position().x, 75.0f);
}

// Angles are in degrees about z; halfway and end are the readings after 0.5 s and 1 s.
struct RotateCase {
  float from, to;
  bool shortest;
  float halfway, end;
};

// The short way from 350 to 10 is +20, so the angle passes 360 and ends at 370; from 10 to 350 it
// is -20, ending at -10. The result is not brought back into 0..360. Without the flag the angle
// runs straight through the numbers, 350 to 10 by way of 180.
TEST_F(TweenTest, RotateTakesTheShortWayRoundOnlyWhenAsked) {
  const RotateCase cases[] = {
      {350, 10, true, 360, 370}, {10, 350, true, 0, -10}, {350, 10, false, 180, 10}, {0, 90, true, 45, 90},
  };
  for (const auto& c : cases) {
    node_->set_local_euler({0, 0, c.from});
    tweens_.Rotate(node_, {0, 0, c.to}, 1, c.shortest)->SetEase(Ease::Linear);
    Frames(1, 0.5f);
    EXPECT_FLOAT_EQ(node_->local_euler().z, c.halfway) << c.from << "->" << c.to;
    Frames(1, 0.5f);
    EXPECT_FLOAT_EQ(node_->local_euler().z, c.end) << c.from << "->" << c.to;
  }
}

// Time is shared out by length, not by segment. The way is 30 + 40 = 70 long, counting the stretch
// from the node to the first point; with equal time for each segment the first quarter would end
// at x = 15 instead of 17.5.
TEST_F(TweenTest, LocalPathRunsAtConstantSpeedFromWhereTheNodeIs) {
  node_->set_local_position({0, 0, 0});
  tweens_.LocalPath(node_, {{30, 0, 0}, {30, 40, 0}}, 1)->SetEase(Ease::Linear);
  Frames(1, 0.25f);  // 17.5 of 70 along
  EXPECT_NEAR(node_->local_position().x, 17.5f, 1e-4f);
  Frames(1, 0.25f);  // 35: past the corner
  EXPECT_NEAR(node_->local_position().x, 30.0f, 1e-4f);
  EXPECT_NEAR(node_->local_position().y, 5.0f, 1e-4f);
  Frames(2, 0.25f);
  EXPECT_EQ(node_->local_position(), Vec3(30, 40, 0));
}

// The angle starts at 5 with a punch of 20, so it may rise to 25 and, with the last argument at
// 0.5, fall to -5.
TEST_F(TweenTest, PunchRotationSwingsBothWaysWithinThePunchAndSettlesBack) {
  node_->set_local_euler({0, 0, 5});
  tweens_.PunchRotation(node_, {0, 0, 20}, 1, 4, 0.5f)->SetEase(Ease::Linear);
  float high = 5, low = 5;
  // Stops one frame short of the end, so the extremes come from the swing itself and the sixtieth
  // frame can be checked alone for an exact return to 5.
  for (int i = 0; i < 59; ++i) {
    Frames(1, 1 / 60.0f);
    high = std::max(high, node_->local_euler().z);
    low = std::min(low, node_->local_euler().z);
  }
  EXPECT_GT(high, 5 + 15.0f);   // the first swing nearly reaches the punch
  EXPECT_LE(high, 5 + 20.0f);
  EXPECT_LT(low, 5 - 3.0f);     // and it swings back past the start, by at most half
  EXPECT_GE(low, 5 - 10.0f);
  Frames(1, 1 / 60.0f);
  EXPECT_EQ(node_->local_euler().z, 5.0f);
}

// Only the first component found in that order is faded; the others on the same node keep their
// alpha of 1. One 0.1 s frame covers the whole fade, so the values can be compared exactly.
TEST_F(TweenTest, FadeDrivesGroupElseImageElseText) {
  Node* grouped = root_.AddChild("grouped");
  auto* group = grouped->AddComponent<eng::CanvasGroup>();
  auto* groupImage = grouped->AddComponent<eng::Image>();
  Node* pictured = root_.AddChild("pictured");
  auto* image = pictured->AddComponent<eng::Image>();
  auto* imageText = pictured->AddComponent<eng::Text>();
  Node* written = root_.AddChild("written");
  auto* text = written->AddComponent<eng::Text>();
  for (Node* n : {grouped, pictured, written}) tweens_.Fade(n, 0.25f, 0.1f);
  Frames(1, 0.1f);
  EXPECT_EQ(group->alpha(), 0.25f);
  EXPECT_EQ(groupImage->color().a, 1.0f);
  EXPECT_EQ(image->color().a, 0.25f);
  EXPECT_EQ(imageText->color().a, 1.0f);
  EXPECT_EQ(text->color().a, 0.25f);
}

// --- loops ---

struct LoopCase {
  // `loops` counts every run, the first included: a Yoyo of 2 goes out and back and ends at 0,
  // while one of 3 ends at 10.
  LoopType type;
  int loops;
  std::vector<float> values;  // after each frame of 0.25 s; the tween completes on the last
};

// A frame that lands on the end of a cycle shows that cycle's end value, so Restart reads 10 on
// its fourth frame and 2.5 on the fifth, never 0. Incremental adds the whole distance again, going
// from 10 on to 20.
TEST_F(TweenTest, LoopsRestartYoyoAndIncrement) {
  const LoopCase cases[] = {
      {LoopType::Restart, 2, {2.5f, 5, 7.5f, 10, 2.5f, 5, 7.5f, 10}},
      {LoopType::Yoyo, 2, {2.5f, 5, 7.5f, 10, 7.5f, 5, 2.5f, 0}},
      {LoopType::Incremental, 2, {2.5f, 5, 7.5f, 10, 12.5f, 15, 17.5f, 20}},
      {LoopType::Yoyo, 3, {2.5f, 5, 7.5f, 10, 7.5f, 5, 2.5f, 0, 2.5f, 5, 7.5f, 10}},
  };
  for (const auto& c : cases) {
    float value = 0;
    int completions = 0;
    // No node is involved: the tween reads its start through the first function and writes each
    // value through the second.
    TweenPtr t = tweens_.Float(nullptr, [&] { return value; }, [&](float v) { value = v; }, 10, 1);
    t->SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] { ++completions; });
    std::vector<float> seen;
    for (size_t i = 0; i < c.values.size(); ++i) {
      // Checked before every frame, so a completion fired at the end of an inner cycle would be
      // caught.
      EXPECT_EQ(completions, 0);
      Frames(1, 0.25f);
      seen.push_back(value);
    }
    EXPECT_EQ(seen, c.values) << "loop type " << static_cast<int>(c.type);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(tweens_.size(), 0u);
  }
}

// With one-second cycles counted from 0, even ones run forwards and odd ones back. After 400
// frames cycle 99 has just returned to 0. Complete then finishes the cycle in progress, which runs
// forwards, so the value is 10 rather than the starting 0. FullDuration answers -1 as there is no
// end to compute.
TEST_F(TweenTest, EndlessLoopPlaysOnUntilCompletedAtTheEndOfItsCycle) {
  float value = 0;
  int completions = 0;
  TweenPtr t = tweens_.Float(nullptr, [&] { return value; }, [&](float v) { value = v; }, 10, 1);
  t->SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completions; });
  EXPECT_EQ(t->FullDuration(), -1.0f);
  Frames(400, 0.25f);  // 100 cycles, back at the start
  EXPECT_TRUE(t->playing());
  EXPECT_EQ(value, 0.0f);
  Frames(1, 0.25f);  // cycle 100 runs forwards
  EXPECT_EQ(value, 2.5f);
  t->Complete();
  EXPECT_EQ(value, 10.0f);
  EXPECT_EQ(completions, 1);
  EXPECT_TRUE(t->killed());
}

// One round takes four frames. Restart passes both callbacks again in order, on frames 5 and 8.
// Yoyo turns round at c1, which fires once there, and meets c0 only when the timeline is back at 0
// on frame 8.
TEST_F(TweenTest, SequenceLoopsReplayTheTimelineAndItsCallbacks) {
  const std::pair<LoopType, Log> cases[] = {
      {LoopType::Restart, {"c0@1", "c1@4", "c0@5", "c1@8"}},
      {LoopType::Yoyo, {"c0@1", "c1@4", "c0@8"}},
  };
  for (const auto& [type, expected] : cases) {
    // The log, the frame count and the node are put back, since the Restart case leaves x at 8 and
    // the next move captures its start from the node.
    log_.clear();
    frame_ = 0;
    node_->set_local_position({0, 0, 0});
    auto seq = tweens_.NewSequence();
    seq->AppendCallback(Note("c0"));
    TweenPtr move = tweens_.Move(node_, {8, 0, 0}, 1);
    move->SetEase(Ease::Linear);
    seq->Append(move);
    seq->AppendCallback(Note("c1"));
    seq->SetLoops(2, type);
    Frames(6, 0.25f);
    EXPECT_FLOAT_EQ(node_->local_position().x, 4.0f);  // on the way back, or again on the way out
    Frames(2, 0.25f);
    EXPECT_EQ(log_, expected) << static_cast<int>(type);
    EXPECT_FLOAT_EQ(node_->local_position().x, type == LoopType::Yoyo ? 0.0f : 8.0f);
    EXPECT_TRUE(seq->completed());
  }
}

// --- sequences ---

TEST_F(TweenTest, InsertPlacesAtATimeWhileAppendAndJoinFollowTheTimeline) {
  auto seq = tweens_.NewSequence();
  // These tweens have no node, getter or setter: only their timing counts. The log shows `+` when
  // one starts and `-` when it completes.
  auto tween = [&](const std::string& name, float duration) {
    TweenPtr t = tweens_.Float(nullptr, {}, {}, 1, duration);
    t->OnStart(Note(name + "+")).OnComplete(Note(name + "-"));
    return t;
  };
  seq->Append(tween("A", 0.2f));          // 0.0 .. 0.2
  seq->Append(tween("B", 0.3f));          // 0.2 .. 0.5
  seq->Join(tween("J", 0.1f));            // 0.2 .. 0.3, with B
  seq->Insert(0.1f, tween("I", 0.1f));    // 0.1 .. 0.2, whatever came before
  seq->InsertCallback(0.25f, Note("cb"));
  seq->AppendCallback(Note("end"));       // 0.5
  seq->OnComplete(Note("seq-"));
  // Join and Insert stay inside the timeline here and add no length: only A and B count, 0.2 +
  // 0.3.
  EXPECT_FLOAT_EQ(seq->duration(), 0.5f);
  Frames(10, 0.05f);
  const Log expected = {"A+@1", "I+@2", "A-@4", "I-@4", "B+@4", "J+@4", "cb@5",
                        "J-@6", "B-@10", "end@10", "seq-@10"};
  EXPECT_EQ(log_, expected);
  EXPECT_EQ(tweens_.size(), 0u);
}

// The first callback lies at 0.2 s, which is frame 2, and frame 3 is inside the second move.
// Complete must run only what lies ahead: the second callback, then OnComplete, then OnKill, as a
// completed sequence is dropped by default. Later frames must add nothing.
TEST_F(TweenTest, CompletingASequenceFiresOnlyTheCallbacksNotYetPassedAndSetsEndValues) {
  auto seq = tweens_.NewSequence();
  seq->Append(tweens_.Move(node_, {10, 0, 0}, 0.2f));
  seq->AppendCallback(Note("first"));
  seq->Append(tweens_.Move(node_, {10, 20, 0}, 0.2f));
  seq->AppendCallback(Note("second"));
  seq->OnComplete(Note("done")).OnKill(Note("gone"));
  Frames(3, 0.1f);
  ASSERT_EQ(log_, Log{"first@2"});
  seq->Complete();
  EXPECT_EQ(log_, (Log{"first@2", "second@3", "done@3", "gone@3"}));
  EXPECT_EQ(node_->local_position(), Vec3(10, 20, 0));
  Frames(2, 0.1f);
  EXPECT_EQ(log_.size(), 4u);
}

// The card flip: edge-on, picture swap in the middle, open again; built once, restarted often.
TEST_F(TweenTest, PrebuiltFlipRestartsAnyNumberOfTimesWithTheSameValuesAndCallbacks) {
  int swaps = 0;
  // Starts at a value the flip never takes, so a swap that did not run cannot pass for one at
  // scale 0.
  float scaleAtSwap = -1;
  auto flip = tweens_.NewSequence();
  flip->Append(tweens_.ScaleX(node_, 0, 0.1f));
  flip->AppendCallback([&] { ++swaps; scaleAtSwap = node_->local_scale().x; });
  flip->Append(tweens_.ScaleX(node_, 1, 0.1f));
  // Without this the flip would be killed at its first completion and could not be restarted.
  flip->SetAutoKill(false).SetId("CARD");
  flip->Pause();
  Frames(5, 0.05f);
  EXPECT_EQ(node_->local_scale().x, 1.0f);  // paused: nothing moves
  EXPECT_EQ(swaps, 0);

  // Plays one whole flip: Restart rewinds and also ends the pause, and four frames of 0.05 s cover
  // the 0.2 s timeline. The second frame should read 0 and the fourth 1.
  auto run = [&] {
    std::vector<float> scales;
    flip->Restart();
    EXPECT_EQ(node_->local_scale().x, 1.0f);  // rewound at once
    for (int i = 0; i < 4; ++i) {
      Frames(1, 0.05f);
      scales.push_back(node_->local_scale().x);
    }
    return scales;
  };
  const std::vector<float> first = run();
  EXPECT_EQ(swaps, 1);
  // The swap must see the card fully edge-on, so the first scale has to set its end value before
  // the callback after it runs.
  EXPECT_EQ(scaleAtSwap, 0.0f);
  EXPECT_TRUE(flip->completed());
  EXPECT_EQ(tweens_.size(), 1u);  // auto-kill off: still held

  node_->set_local_scale({0.5f, 1, 1});  // someone else touched it: the captured start still counts
  const std::vector<float> second = run();
  EXPECT_EQ(first, second);
  EXPECT_EQ(first.back(), 1.0f);
  EXPECT_EQ(first[1], 0.0f);
  EXPECT_EQ(swaps, 2);

  flip->Restart();  // restarted mid-flip it starts over
  Frames(1, 0.05f);
  flip->Restart();
  EXPECT_EQ(node_->local_scale().x, 1.0f);
  // Only one more swap is counted: the run cut off after 0.05 s never reached the callback at 0.1
  // s.
  Frames(4, 0.05f);
  EXPECT_EQ(swaps, 3);
}

// Each step starts from the angle the one before it left, so the second runs from 14 to -14
// although the node stood at 0 when it was built. The second round must give the same marks, which
// needs the rewind to bring the node back to 0.
TEST_F(TweenTest, PrebuiltWobbleChainsEachStepFromTheLastAndRepeats) {
  auto wobble = tweens_.NewSequence();
  wobble->Append(tweens_.Rotate(node_, {0, 0, 14}, 0.25f));
  wobble->Append(tweens_.Rotate(node_, {0, 0, -14}, 0.5f));
  wobble->Append(tweens_.Rotate(node_, {0, 0, 0}, 0.25f));
  wobble->SetAutoKill(false);
  wobble->Pause();
  for (int round = 0; round < 2; ++round) {
    wobble->Restart();
    EXPECT_EQ(node_->local_euler().z, 0.0f);
    std::vector<float> marks;
    // One, two and one frames of 0.25 s match the steps of 0.25, 0.5 and 0.25 s, so each mark is
    // read at the end of a step.
    for (int frames : {1, 2, 1}) {
      Frames(frames, 0.25f);
      marks.push_back(node_->local_euler().z);
    }
    EXPECT_EQ(marks, (std::vector<float>{14, -14, 0})) << "round " << round;
  }
}

// --- ids, kill and complete ---

struct ByIdCase {
  bool complete;  // Complete("MOVE") rather than Kill("MOVE")
  int completions, kills;
  float x;  // where the moves stand afterwards
};

// After two frames of 0.25 s the moves stand at 50. Complete takes them to 100 and runs both
// callbacks; Kill leaves them at 50 and runs only OnKill.
TEST_F(TweenTest, KillAndCompleteByIdRunTheirOwnCallbacksOnceAndSpareOtherIds) {
  const ByIdCase cases[] = {{true, 2, 2, 100}, {false, 0, 2, 50}};
  for (const auto& c : cases) {
    Node* a = root_.AddChild("a");
    Node* b = root_.AddChild("b");
    Node* other = root_.AddChild("other");
    int completions = 0, kills = 0, otherCallbacks = 0;
    for (Node* n : {a, b}) {
      tweens_.Move(n, {100, 0, 0}, 1)->SetEase(Ease::Linear).SetId("MOVE").OnComplete([&] { ++completions; })
          .OnKill([&] { ++kills; });
    }
    tweens_.Move(other, {100, 0, 0}, 1)->SetEase(Ease::Linear).SetId("Hint")
        .OnComplete([&] { ++otherCallbacks; }).OnKill([&] { ++otherCallbacks; });
    Frames(2, 0.25f);
    EXPECT_EQ(tweens_.CountPlaying("MOVE"), 2);
    EXPECT_EQ(c.complete ? tweens_.Complete("MOVE") : tweens_.Kill("MOVE"), 2);
    // The same call again finds nothing left under the id, so it answers 0 and runs no callback
    // twice.
    EXPECT_EQ(c.complete ? tweens_.Complete("MOVE") : tweens_.Kill("MOVE"), 0);
    EXPECT_EQ(completions, c.completions);
    EXPECT_EQ(kills, c.kills);
    EXPECT_EQ(a->local_position().x, c.x);
    EXPECT_EQ(b->local_position().x, c.x);
    EXPECT_EQ(tweens_.CountPlaying("MOVE"), 0);
    EXPECT_EQ(otherCallbacks, 0);
    EXPECT_EQ(other->local_position().x, 50.0f);
    // The other tween needs two of these frames to reach its end, where it gets one OnComplete and
    // one OnKill.
    Frames(4, 0.25f);
    EXPECT_EQ(completions, c.completions);
    EXPECT_EQ(kills, c.kills);
    EXPECT_EQ(otherCallbacks, 2);  // the other one ran to its end and was dropped
  }
}

// The first move's completion calls Complete for the same id while the outer call is still at
// work. Both calls can meet `late`, which no Update has stepped yet, but each move must complete
// just once: two in all.
TEST_F(TweenTest, CompleteByIdReachesTweensCreatedThisFrameAndStaysOnceWhenReentered) {
  int completions = 0;
  Node* late = root_.AddChild("late");
  tweens_.Move(node_, {10, 0, 0}, 1)->SetId("MOVE").OnComplete([&] {
    ++completions;
    tweens_.Complete("MOVE");  // a layout change from inside a move's own completion
  });
  Frames(1, 0.1f);
  tweens_.Move(late, {30, 0, 0}, 1)->SetId("MOVE").OnComplete([&] { ++completions; });
  tweens_.Complete("MOVE");
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(late->local_position().x, 30.0f);
  Frames(3, 0.1f);
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(tweens_.size(), 0u);
}

// --- lifetime ---

TEST_F(TweenTest, DestroyedTargetEndsItsTweensWithoutCallbacks) {
  // Run once with a bare move and once with the move inside a sequence, which must end along with
  // its nested tween's target.
  for (bool inSequence : {false, true}) {
    Node* doomed = root_.AddChild("doomed");
    int callbacks = 0;
    TweenPtr t = tweens_.Move(doomed, {100, 0, 0}, 1);
    if (inSequence) {
      auto seq = tweens_.NewSequence();
      // Touches the node on purpose: if this ran after the node was destroyed, it would use freed
      // memory.
      seq->Append(t).AppendCallback([&] { ++callbacks; doomed->set_name("used"); });
      t = seq;
    }
    t->OnComplete([&] { ++callbacks; }).OnKill([&] { ++callbacks; });
    Frames(2, 0.25f);
    root_.DestroyChildNow(doomed);
    Frames(4, 0.25f);
    EXPECT_EQ(callbacks, 0) << "in sequence: " << inSequence;
    EXPECT_TRUE(t->killed());
    EXPECT_EQ(tweens_.size(), 0u);
    // The handle keeps the tween object alive after the manager has dropped it, and controls on a
    // killed tween must do nothing.
    t->Complete();
    t->Restart();
    EXPECT_EQ(callbacks, 0);
  }
}

// The sequence holds only an interval and a callback and so has no target of its own. The link is
// what ties it to the host: destroyed at 0.25 s, the host must stop the callback due at 0.5 s.
TEST_F(TweenTest, LinkedNodeEndsACallbackSequenceQuietly) {
  Node* host = root_.AddChild("host");
  int callbacks = 0;
  auto seq = tweens_.NewSequence();
  seq->AppendInterval(0.5f).AppendCallback([&] { ++callbacks; }).SetLink(host);
  Frames(1, 0.25f);
  root_.DestroyChildNow(host);
  Frames(2, 0.25f);
  EXPECT_EQ(callbacks, 0);
  EXPECT_EQ(tweens_.size(), 0u);
}

// Both moves would end in this one frame. The first one's callback kills B before its turn, so B
// never moves and gets only its OnKill.
TEST_F(TweenTest, CallbacksMayKillCreateAndCompleteTweensDuringUpdate) {
  Node* b = root_.AddChild("b");
  Node* c = root_.AddChild("c");
  TweenPtr later;
  tweens_.Move(node_, {10, 0, 0}, 0.25f)->OnComplete([&] {
    log_.push_back("a-");
    tweens_.Kill("B");  // B comes after A in this very Update
    later = tweens_.Move(c, {100, 0, 0}, 0.5f);
    later->SetEase(Ease::Linear).OnComplete(Note("c-"));
  });
  tweens_.Move(b, {10, 0, 0}, 0.25f)->SetId("B").OnComplete(Note("b-")).OnKill(Note("b-kill"));
  Frames(1, 0.25f);
  EXPECT_EQ(log_, (Log{"a-", "b-kill@1"}));
  EXPECT_EQ(b->local_position().x, 0.0f);
  EXPECT_EQ(c->local_position().x, 0.0f);  // created mid-Update: waits for the next one
  Frames(1, 0.25f);
  EXPECT_FLOAT_EQ(c->local_position().x, 50.0f);
  Frames(1, 0.25f);
  EXPECT_EQ(log_.back(), "c-@3");
  later.reset();
  EXPECT_EQ(tweens_.size(), 0u);
}

TEST_F(TweenTest, SequenceMayKillOrRestartItselfFromItsOwnCallback) {
  // Kill: the rest of the timeline never runs.
  auto killed = tweens_.NewSequence();
  // All three callbacks stand at time 0 and fall in the same frame, so the kill in the second must
  // take effect before the third is reached. OnComplete must stay silent as well.
  killed->AppendCallback(Note("one"));
  killed->AppendCallback([&] { log_.push_back("two"); tweens_.Kill("self"); });
  killed->AppendCallback(Note("three"));
  killed->SetId("self").OnKill(Note("killed")).OnComplete(Note("completed"));
  // Restart from the last callback: the timeline plays once more, then stops by a flag.
  int rounds = 0;
  auto again = tweens_.NewSequence();
  again->Append(tweens_.Move(node_, {10, 0, 0}, 0.5f));
  // `again` is captured by reference, so the sequence does not hold a handle to itself. The first
  // pass makes rounds 1 and restarts; the second makes it 2 and lets the sequence end.
  again->AppendCallback([&] { if (++rounds < 2) again->Restart(); });
  again->SetAutoKill(false);
  Frames(1, 0.25f);
  EXPECT_EQ(log_, (Log{"one@1", "two", "killed@1"}));
  Frames(1, 0.25f);
  EXPECT_EQ(rounds, 1);
  // The restart came on the frame that reached the end, and it must win over the completion due
  // there.
  EXPECT_FALSE(again->completed());
  EXPECT_EQ(node_->local_position().x, 0.0f);  // rewound at once
  Frames(2, 0.25f);
  EXPECT_EQ(rounds, 2);
  EXPECT_TRUE(again->completed());
  // With auto-kill off the manager goes on holding the finished sequence until it is killed by
  // hand.
  again->Kill();
  EXPECT_EQ(tweens_.size(), 0u);

  // Killed from a nested sequence's callback while completed from outside any Update.
  log_.clear();
  // Complete runs the rest of the timeline at once and meets the inner callback, which kills the
  // sequence being completed. What remains of both timelines and the OnComplete must then be
  // skipped. The frame count is not reset here, hence frame 5: 1 + 1 + 2 + 1.
  auto outer = tweens_.NewSequence();
  auto inner = tweens_.NewSequence();
  inner->AppendInterval(1).AppendCallback([&] { outer->Kill(); });
  inner->AppendCallback(Note("after kill"));
  outer->Append(inner).AppendCallback(Note("outer after kill"));
  outer->OnComplete(Note("completed")).OnKill(Note("killed"));
  inner.reset();  // the outer sequence owns it
  Frames(1, 0.25f);
  outer->Complete();
  EXPECT_EQ(log_, Log{"killed@5"});
  EXPECT_EQ(tweens_.size(), 0u);
}

// A refused tween is logged and adds no length: the first sequence lasts only the 0.5 s of
// `fresh`, and the second stays at 0. One frame is stepped before the sequences are built so that
// `running` has already started.
TEST_F(TweenTest, SequenceRefusesTweensThatAlreadyRanOrBelongElsewhere) {
  eng::LogCapture log;
  TweenPtr running = tweens_.Move(node_, {10, 0, 0}, 1);
  Frames(1, 0.1f);
  auto first = tweens_.NewSequence();
  auto second = tweens_.NewSequence();
  TweenPtr fresh = tweens_.Move(node_, {20, 0, 0}, 0.5f);
  first->Append(running);  // already started: refused
  first->Append(fresh);
  second->Append(fresh);   // already in `first`: refused
  EXPECT_FLOAT_EQ(first->duration(), 0.5f);
  EXPECT_FLOAT_EQ(second->duration(), 0.0f);
  EXPECT_EQ(log.Count("tween: a sequence takes only"), 2u);
  fresh->Kill();  // controls of a nested tween are ignored
  EXPECT_FALSE(fresh->killed());
}

// The inner block destroys the manager with the move half done. The handle outlives it, must
// report the tween as killed, and must ignore later controls although there is no manager left to
// run them.
TEST_F(TweenTest, ManagerGoingAwayDropsTweensWithoutCallbacks) {
  int callbacks = 0;
  TweenPtr kept;
  {
    TweenManager local;
    kept = local.Move(node_, {10, 0, 0}, 1);
    kept->OnComplete([&] { ++callbacks; }).OnKill([&] { ++callbacks; });
    local.Update(0.5f);
  }
  EXPECT_TRUE(kept->killed());
  kept->Complete();
  kept->Restart();
  EXPECT_EQ(callbacks, 0);
}

}  // namespace
