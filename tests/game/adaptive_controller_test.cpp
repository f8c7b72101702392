/*
 * Tests the path from a screen size to placed interface elements. ChooseLayout turns the size and
 * the hand into a layout id and perhaps a match, ApplyLayoutChoice passes them to an
 * AdaptiveController, and the controller works out a scale from that id's profile and calls its
 * listeners in priority order. Elements attached to a node tree are such listeners: they look up
 * their record for the id and set their geometry from it. The fixtures share one controller that
 * reads the screen field when it needs a size, so a test assigns screen first and then calls
 * SetCurrentLayout.
 */
#include "layout/adaptive_controller.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/scene.h"
#include "engine/template.h"
#include "layout/adaptive_element.h"
#include "layout/layout_profiles.h"

namespace {

using eng::Vec2;
using eng::Vec3;
using Calls = std::vector<std::string>;

constexpr float kEps = 1e-4f;

void ExpectNear(Vec3 actual, Vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, kEps);
  EXPECT_NEAR(actual.y, expected.y, kEps);
  EXPECT_NEAR(actual.z, expected.z, kEps);
}

// A controller with the game's four profiles on a screen the test sets.
class AdaptiveControllerTest : public ::testing::Test {
 protected:
  // The scale is written with four decimals so that a quotient such as 1440 / 1080 can be compared
  // as the text 1.3333. The tag is captured by copy because the listener outlives this call.
  AdaptiveController::Listener Record(std::string tag) {
    return [this, tag](int id, float scale) { calls.push_back(fmt::format("{} {} {:.4f}", tag, id, scale)); };
  }

  Vec2 screen{1080, 2400};
  // The size source captures this and reads screen at each call, so a new size takes effect at the
  // next switch or Scale call and not before.
  AdaptiveController controller{DefaultLayoutInfos(), [this] { return screen; }};
  Calls calls;
};

}  // namespace

// The blend is linear, width fit + match * (height fit - width fit), with match held to the range
// 0 to 1.
TEST(LayoutInfoTest, ScaleBlendsWidthFitTowardHeightFit) {
  struct Case {
    float match;
    Vec2 screen;
    float scale;
  };
  const LayoutInfo profile{.Match = 0.5f, .Weight = 1080, .Hight = 1920};
  // On 1080x2400 the width fit is 1080 / 1080 = 1 and the height fit 2400 / 1920 = 1.25, so match
  // 0.5 gives 1.125, and matches 2 and -1 stop at 1.25 and 1. On 540x1920 the fits are 0.5 and 1,
  // so match 0.25 gives 0.625.
  const Case cases[] = {
      {0.5f, {1080, 2400}, 1.125f}, {0, {1080, 2400}, 1.0f},  {1, {1080, 2400}, 1.25f},
      {2, {1080, 2400}, 1.25f},     {-1, {1080, 2400}, 1.0f}, {0.25f, {540, 1920}, 0.625f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("match {} on {}x{}", c.match, c.screen.x, c.screen.y));
    EXPECT_NEAR(profile.GetScale(c.screen, c.match), c.scale, kEps);
  }
  EXPECT_NEAR(profile.Scale({1080, 2400}), 1.125f, kEps);
  EXPECT_NEAR(profile.WeightScale({540, 2400}), 0.5f, kEps);
  EXPECT_NEAR(profile.HightScale({540, 2400}), 1.25f, kEps);
  EXPECT_EQ(LayoutInfo{}.Scale({1080, 1920}), 0) << "an empty profile scales to nothing rather than dividing by zero";
}

// A controller publishes itself only when none is published, and only the published one withdraws
// itself when destroyed. The pointer is shared by the whole process, so the first assert fails if
// an earlier test leaves a controller alive.
TEST(AdaptiveControllerInstance, TheFirstControllerIsPublishedUntilItGoes) {
  ASSERT_EQ(AdaptiveController::Instance(), nullptr);
  auto first = std::make_unique<AdaptiveController>(DefaultLayoutInfos());
  EXPECT_EQ(AdaptiveController::Instance(), first.get());
  {
    AdaptiveController second(DefaultLayoutInfos());
    EXPECT_EQ(AdaptiveController::Instance(), first.get());
  }
  EXPECT_EQ(AdaptiveController::Instance(), first.get()) << "a second controller going leaves the first published";
  first.reset();
  EXPECT_EQ(AdaptiveController::Instance(), nullptr);
  AdaptiveController third(DefaultLayoutInfos());
  EXPECT_EQ(AdaptiveController::Instance(), &third);
}

// Lower priorities run first, and equal ones keep the order they were added in: D at 50, B at 99,
// then A, C and the lambda at 100.
TEST_F(AdaptiveControllerTest, ListenersRunByPriorityThenRegistrationWithTheNewLayout) {
  EXPECT_EQ(controller.CurrentLayout(), 0);
  EXPECT_EQ(controller.CurrentScale(), 0);
  controller.AddLinser(Record("A"), 100);
  controller.AddLinser(Record("B"), 99);
  controller.AddLinser(Record("C"), 100);
  controller.AddLinser(Record("D"), 50);
  // Asks the controller itself from inside a callback. The id and scale have to be stored before
  // the first listener runs, or this would record the old zeros.
  controller.AddLinser([this](int, float) {
    calls.push_back(fmt::format("sees {} {:.4f}", controller.CurrentLayout(), controller.CurrentScale()));
  }, 100);
  controller.SetCurrentLayout(1, 0.5f);
  EXPECT_EQ(calls, (Calls{"D 1 1.1250", "B 1 1.1250", "A 1 1.1250", "C 1 1.1250", "sees 1 1.1250"}));
  EXPECT_EQ(controller.CurrentLayout(), 1);
  EXPECT_NEAR(controller.CurrentScale(), 1.125f, kEps);
}

TEST_F(AdaptiveControllerTest, SwitchingUsesTheProfileMatchUnlessOneIsGiven) {
  screen = {2400, 1080};
  controller.AddLinser(Record("L"), 100);
  controller.SetCurrentLayout(3);
  // The explicit match 0 overrides the profile and fits the width, 2400 / 1920 = 1.25. Layout 3
  // above used its own match, which fits the height, 1080 / 1080 = 1.
  controller.SetCurrentLayout(2, 0);
  EXPECT_EQ(calls, (Calls{"L 3 1.0000", "L 2 1.2500"}));
  EXPECT_NEAR(controller.Scale(0), 2400.0f / 1080, kEps);
  EXPECT_EQ(controller.CurrentLayout(), 2) << "Scale answers without switching";
}

// A repeated id must not be skipped, because the screen may have changed in between: a width of
// 1080 gives scale 1, and 1440 gives 1440 / 1080 = 1.3333.
TEST_F(AdaptiveControllerTest, TheCurrentIdAgainCallsEveryListenerAgain) {
  controller.AddLinser(Record("L"), 100);
  controller.SetCurrentLayout(0);
  screen = {1440, 3200};
  controller.SetCurrentLayout(0);
  EXPECT_EQ(calls, (Calls{"L 0 1.0000", "L 0 1.3333"}));
}

TEST_F(AdaptiveControllerTest, AnIdOutsideTheProfilesChangesNothing) {
  controller.SetCurrentLayout(1);
  controller.AddLinser(Record("L"), 100);
  // The first id past each end of the valid range 0 to 3.
  for (int id : {4, -1}) {
    SCOPED_TRACE(id);
    eng::LogCapture log;
    controller.SetCurrentLayout(id);
    controller.SetCurrentLayout(id, 0.5f);
    EXPECT_EQ(controller.Scale(id), 0);
    // One line from each of the two switches and one from Scale. The capture is made anew for each
    // id, so the count starts from zero.
    EXPECT_EQ(log.lines(), (std::vector<std::string>(3, "Layout mode range out")));
    EXPECT_EQ(controller.CurrentLayout(), 1);
    EXPECT_NEAR(controller.CurrentScale(), 1.0f, kEps);
    EXPECT_TRUE(calls.empty());
  }
}

// Listeners added during a pass are called in that same pass when their priority is still to come,
// so the 16 at priority 200 follow the one at 100 and make 17 calls.
TEST_F(AdaptiveControllerTest, AListenerMayRegisterAnotherWhileItRuns) {
  bool added = false;
  controller.AddLinser([this, &added](int, float) {
    calls.push_back("first");
    if (added) return;
    added = true;
    // Enough listeners to move the list's storage while this one runs.
    for (int i = 0; i < 16; ++i) controller.AddLinser(Record(fmt::format("late{}", i)), 200);
  }, 100);
  controller.SetCurrentLayout(0);
  ASSERT_EQ(calls.size(), 17u);
  EXPECT_EQ(calls.front(), "first");
  EXPECT_EQ(calls.back(), "late15 0 1.0000");
}

TEST(AdaptiveControllerScene, WithoutASizeSourceTheActiveSceneIsMeasured) {
  eng::Scene scene(Vec2{2160, 1080});
  eng::Scene::SetActive(&scene);
  AdaptiveController controller(DefaultLayoutInfos());
  // 2160x1080 tells the two fits apart: the height gives 1080 / 1080 = 1, while the width would
  // give 2160 / 1920 = 1.125.
  controller.SetCurrentLayout(2);
  EXPECT_NEAR(controller.CurrentScale(), 1.0f, kEps);
  eng::Scene::SetActive(nullptr);
  EXPECT_EQ(controller.Scale(2), 0) << "no scene, no screen";
}

// --- the choice of a layout for a screen ---

TEST(LayoutChoiceTest, OrientationHandAndTheThreeToTwoEdge) {
  struct Case {
    Vec2 screen;
    bool leftHanded;
    LayoutChoice choice;
  };
  // A square counts as portrait. Landscape up to and including 3:2 carries match 0: 1920 / 1280 is
  // exactly 1.5, while 1921 / 1280 is just above it and leaves the match to the profile.
  const Case cases[] = {
      {{1080, 1920}, false, {0, std::nullopt}}, {{1080, 1920}, true, {1, std::nullopt}},
      {{1000, 1000}, false, {0, std::nullopt}}, {{1000, 1000}, true, {1, std::nullopt}},
      {{1920, 1280}, false, {2, 0.0f}},         {{1920, 1280}, true, {3, 0.0f}},
      {{1921, 1280}, false, {2, std::nullopt}}, {{1921, 1280}, true, {3, std::nullopt}},
      {{2048, 1536}, false, {2, 0.0f}},         {{2520, 1080}, true, {3, std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{}x{} left {}", c.screen.x, c.screen.y, c.leftHanded));
    EXPECT_EQ(ChooseLayout(c.screen, c.leftHanded), c.choice);
  }
}

TEST_F(AdaptiveControllerTest, AppliedChoiceFitsTheWidthUpToThreeToTwo) {
  controller.AddLinser(Record("L"), 100);
  // One pixel of width switches the fit from width to height, so the scale jumps from 1920 / 1920
  // = 1 to 1280 / 1080 = 1.1852.
  for (Vec2 size : {Vec2{1920, 1280}, Vec2{1921, 1280}}) {
    screen = size;
    ApplyLayoutChoice(controller, ChooseLayout(screen, false));
  }
  EXPECT_EQ(calls, (Calls{"L 2 1.0000", fmt::format("L 2 {:.4f}", 1280.0f / 1080)}));
}

TEST(LayoutProfilesTest, TheDesignFitsTheScreensItIsMadeFor) {
  struct Case {
    Vec2 screen;
    float visibleWidth;  // design units that must show across the screen
    float visibleHeight;
  };
  // In the middle band the height decides, so part of the 1920 design width falls outside the
  // screen: 1921x1280 has scale 1.1852 and shows about 1620 units across, hence the smaller
  // promise of 1620.
  const Case cases[] = {
      {{1080, 1920}, 1080, 1920}, {{1080, 2400}, 1080, 1920}, {{1440, 3360}, 1080, 1920},  // portrait phones
      {{1920, 1080}, 1920, 1080}, {{2400, 1080}, 1920, 1080}, {{3440, 1440}, 1920, 1080},  // wide landscape
      {{2048, 1536}, 1920, 1080}, {{1920, 1280}, 1920, 1080},                              // up to 3:2
      {{1921, 1280}, 1620, 1080}, {{1920, 1200}, 1620, 1080},  // between 3:2 and 16:9, the middle band
  };
  const std::vector<LayoutInfo> profiles = DefaultLayoutInfos();
  ASSERT_EQ(profiles.size(), static_cast<size_t>(kLayoutCount));
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{}x{}", c.screen.x, c.screen.y));
    for (bool left : {false, true}) {
      AdaptiveController controller(profiles, [&c] { return c.screen; });
      ApplyLayoutChoice(controller, ChooseLayout(c.screen, left));
      const float scale = controller.CurrentScale();
      EXPECT_GT(scale, 0);
      // The margin is relative to the screen, so a design that fits exactly, such as 1080 units at
      // scale 1 on 1080 pixels, does not fail by rounding.
      EXPECT_LE(c.visibleWidth * scale, c.screen.x * (1 + kEps));
      EXPECT_LE(c.visibleHeight * scale, c.screen.y * (1 + kEps));
    }
  }
}

// --- elements laid out from their template's records ---

namespace {

// A 1000 x 2000 canvas holding an element "Frame" whose records serve layouts 0 and 1, and two
// roots to move it under: "LandRoot", empty and turned by 30 degrees, and "PortRoot".
std::string CanvasTemplate(int changeType, const std::string& frameExtra = "") {
  // Doubled braces are literal ones for fmt. The first placeholder continues the "layouts" list,
  // so a non-empty frameExtra has to begin with a comma; the second is the change type.
  return fmt::format(R"({{
    "name": "Canvas", "size": [1000, 2000],
    "children": [
      {{ "name": "PortRoot", "size": [800, 1600] }},
      {{ "name": "LandRoot", "size": [0, 0], "rot": 30 }},
      {{ "name": "Frame", "size": [50, 50], "pos": [7, 7], "scale": [3, 3],
         "layouts": [ {{ "ids": [0, 1], "size": [200, 100], "pos": [10, 20], "scale": [0.5, 0.5],
                         "pivot": [0, 1], "refAnchor": [0.5, -0.5], "rot": 15 }} {} ],
         "layoutOptions": {{ "changeType": {}, "priority": 50 }} }} ] }})",
                     frameExtra, changeType);
}

// The canvas belongs to this class and the controller to its base, so at the end of a test the
// canvas and its elements are destroyed while the controller still exists.
class AdaptiveElementTest : public AdaptiveControllerTest {
 protected:
  eng::Node& Build(const std::string& json) {
    auto t = eng::Template::Parse(json, "Canvas.json");
    EXPECT_NE(t, nullptr);
    canvas = eng::Instantiate(*t);
    elements = AttachAdaptiveElements(*canvas, controller);
    return *canvas;
  }
  eng::Node& frame() { return *canvas->Find("Frame"); }

  std::unique_ptr<eng::Node> canvas;
  // Non-owning pointers, good only as long as the canvas that Build made last.
  std::vector<AdaptiveElement*> elements;
};

}  // namespace

TEST_F(AdaptiveElementTest, TheChangeTypeDecidesWhatTheScaleTouches) {
  // With scale 2 the record's offset (10, 20) becomes (20, 40) for types 1 and 2, so the position
  // is (500 + 20, -1000 + 40) = (520, -960). Type 1 puts the scale on the node, z included: 0.5 *
  // 2 = 1 and 1 * 2 = 2. Type 2 puts it on the size, 200x100 becoming 400x200. Type 0 ignores it.
  struct Case {
    int changeType;
    Vec2 size;
    Vec3 position;
    Vec3 scale;
    Vec3 rotation;
  };
  // Offset of the reference anchors on the 1000 x 2000 canvas: (500, -1000).
  const Case cases[] = {
      {0, {200, 100}, {510, -980, 0}, {0.5f, 0.5f, 1}, {0, 0, 15}},
      {1, {200, 100}, {520, -960, 0}, {1, 1, 2}, {0, 0, 15}},
      {2, {400, 200}, {520, -960, 0}, {0.5f, 0.5f, 1}, {0, 0, 15}},
      {7, {50, 50}, {7, 7, 0}, {3, 3, 1}, {0, 0, 0}},  // unknown: only the pivot follows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.changeType);
    eng::LogCapture log;
    Build(CanvasTemplate(c.changeType));
    ASSERT_EQ(elements.size(), 1u);
    // Counted before ApplyLayout, so the warning has to come while the elements are being
    // attached.
    EXPECT_EQ(log.Count("unknown change type"), c.changeType == 7 ? 1u : 0u);
    elements[0]->ApplyLayout(1, 2);
    EXPECT_EQ(frame().pivot(), Vec2(0, 1));
    EXPECT_EQ(elements[0]->ancors(), Vec2(0.5f, -0.5f));
    EXPECT_EQ(frame().size_delta(), c.size);
    ExpectNear(frame().local_position(), c.position);
    ExpectNear(frame().local_scale(), c.scale);
    ExpectNear(frame().local_euler(), c.rotation);
  }
}

// On 2160 pixels the scale is 2160 / 1080 = 2, so the placed element has 0.5 * 2 = 1. Had the
// listener at 100 run first, it would have seen the template's 3.
TEST_F(AdaptiveElementTest, TheControllerAppliesElementsInPriorityOrder) {
  Build(CanvasTemplate(1));
  controller.AddLinser([this](int, float) { calls.push_back(fmt::format("table sees scale {}", frame().local_scale().x)); },
                       100);
  screen = {2160, 3840};
  controller.SetCurrentLayout(1);
  EXPECT_EQ(calls, Calls{"table sees scale 1"}) << "the element at priority 50 was placed first";
}

TEST_F(AdaptiveElementTest, AnElementWithoutARecordWarnsAndKeepsItsGeometry) {
  Build(CanvasTemplate(2));
  controller.SetCurrentLayout(0);
  const Vec2 size = frame().size_delta();
  const Vec3 position = frame().local_position();
  eng::LogCapture log;
  screen = {2400, 1080};
  controller.SetCurrentLayout(2);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"AdaptiveElement: Frame is not id:2"});
  EXPECT_EQ(frame().size_delta(), size);
  EXPECT_EQ(frame().local_position(), position);
}

TEST_F(AdaptiveElementTest, AFirstApplicationWithScaleZeroTakesTheCurrentScale) {
  Build(CanvasTemplate(1));
  elements[0]->ApplyLayout(0, 0);
  EXPECT_EQ(frame().local_scale(), Vec3(0, 0, 0)) << "before the first switch there is no scale to take";
  screen = {2160, 3840};
  controller.SetCurrentLayout(0);
  // A panel created now gets its first application with scale 0.
  Build(CanvasTemplate(1));
  // Scale 0 stands for the controller's current scale, here 2, so the new panel gets the same
  // geometry as one that was present at the switch.
  ApplyLayoutBeneath(*canvas, controller.CurrentLayout(), 0);
  ExpectNear(frame().local_scale(), {1, 1, 2});
  ExpectNear(frame().local_position(), {520, -960, 0});
}

// The position is the reference anchor times the size of the nearest ancestor that has one, plus
// the record's offset: 0.5 * (1000, 2000) = (500, 1000) under the empty LandRoot, and 0.5 * (800,
// 1600) = (400, 800) under PortRoot. The rotation is kept as seen from the canvas, 90 - 30 = 60.
// With an unknown parent the element stays where it is and is still placed.
TEST_F(AdaptiveElementTest, ChangingParentMovesTheElementAndMeasuresFromTheNearestNonEmptyAncestor) {
  const std::string land = R"(, { "ids": [2, 3], "size": [300, 300], "pos": [0, 0], "refAnchor": [0.5, 0.5],
                                  "rot": 90, "parent": "LandRoot" })";
  const std::string port = R"(, { "ids": [2, 3], "parent": "PortRoot", "refAnchor": [0.5, 0.5], "pos": [0, 0] },
                                { "ids": [1], "parent": "Nowhere", "pos": [10, 20], "refAnchor": [0.5, -0.5] })";
  struct Case {
    std::string records;
    int id;
    const char* parent;
    Vec3 position;
    Vec3 rotation;
    const char* logged;
  };
  const Case cases[] = {
      // LandRoot is empty, so the canvas is the reference; its 30 degrees come off the rotation.
      {land, 2, "LandRoot", {500, 1000, 0}, {0, 0, 60}, nullptr},
      {port, 3, "PortRoot", {400, 800, 0}, {0, 0, 0}, nullptr},
      {port, 1, "Canvas", {510, -980, 0}, {0, 0, 0}, "AdaptiveElement: Frame cannot find its parent Nowhere"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parent);
    Build(fmt::format(R"({{
      "name": "Canvas", "size": [1000, 2000],
      "children": [
        {{ "name": "PortRoot", "size": [800, 1600] }},
        {{ "name": "LandRoot", "size": [0, 0], "rot": 30 }},
        {{ "name": "Frame",
           "layouts": [ {{ "ids": [0], "pos": [10, 20], "refAnchor": [0.5, -0.5], "rot": 15 }} {} ],
           "layoutOptions": {{ "changeParent": true }} }} ] }})",
                      c.records));
    eng::LogCapture log;
    elements[0]->ApplyLayout(c.id, 1);
    EXPECT_EQ(frame().parent()->name(), c.parent);
    ExpectNear(frame().local_position(), c.position);
    ExpectNear(frame().local_euler(), c.rotation);
    EXPECT_EQ(log.lines(), c.logged ? std::vector<std::string>{c.logged} : std::vector<std::string>{});
  }
}

TEST_F(AdaptiveElementTest, AnIdInTwoRecordsIsLoggedAndServedByTheFirst) {
  // The capture has to exist before Build, because the doubled id is reported when the elements
  // are attached.
  eng::LogCapture log;
  Build(CanvasTemplate(0, R"(, { "ids": [1, 2], "size": [9, 9] })"));
  EXPECT_EQ(log.lines(), std::vector<std::string>{"AdaptiveElement: Frame lists layout id 1 in two records; the first serves it"});
  elements[0]->ApplyLayout(1, 1);
  EXPECT_EQ(frame().size_delta(), Vec2(200, 100));
  // The second record still serves the id that it alone lists; only the shared id 1 goes to the
  // first.
  elements[0]->ApplyLayout(2, 1);
  EXPECT_EQ(frame().size_delta(), Vec2(9, 9));
}

TEST_F(AdaptiveElementTest, AGoneElementIsNoLongerCalled) {
  Build(CanvasTemplate(1));
  // The controller lives on in the fixture, so destroying the elements has to end their
  // registration, or the next switch would call into freed objects.
  canvas.reset();
  eng::LogCapture log;
  screen = {2400, 1080};
  controller.SetCurrentLayout(2);
  EXPECT_TRUE(log.lines().empty()) << "a live element would have warned that it has no landscape record";
}
