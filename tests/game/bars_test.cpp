/*
 * Drives the game's top and bottom bars through whole frames, taps and mouse moves, and checks
 * what a player would see: texts, positions, opacity, scales and open panels. Behaviour tests
 * share one scene whose two made-up languages print their arguments plainly, and whose hooks read
 * plain flags and append to an event list, so timing and order can be compared exactly. A second
 * group loads the shipped templates, languages and artwork and measures whether texts and geometry
 * fit on many screens. Time advances only through the harness's frames, sixty to the second, so a
 * frame count is a duration. Set the flags before running the frames that should notice them, and
 * read results after.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <numbers>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "engine/assets.h"
#include "engine/canvas_group.h"
#include "engine/font_library.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "engine/text.h"
#include "fake_services.h"
#include "language_fixture.h"
#include "layout/table_geometry.h"
#include "support/harness.h"
#include "text/language_manager.h"
#include "text/language_setup.h"
#include "text/my_string.h"
#include "text/template_texts.h"
#include "ui/bottom_edge_reveal.h"
#include "ui/ui_auto_hide.h"
#include "ui/ui_bottom_panel.h"
#include "ui/ui_manager.h"
#include "ui/ui_top_panel.h"

namespace {

using L = MySystemLanguage;
using Events = std::vector<std::string>;
using language_testing::FakeLanguageFiles;

// Length of one frame in seconds. The slide test needs it to turn a speed limit into a limit per
// frame.
constexpr float kStep = testing_support::Harness::kStep;

// Panel templates for the settings panel and the mask only: every other panel is missing.
class SettingsOnly : public PanelSource {
 public:
  // Returning null is part of the setup: a button that asks for another panel makes the manager
  // log a missing template, and that log line shows that the request arrived.
  std::shared_ptr<const eng::Template> PanelPfb(UIPanelType t) override {
    if (t == UIPanelType::settings) return eng::Template::Parse(R"({"name":"settings","size":[200,200],"image":{}})", "settings.json");
    // Anchors from 0 to 1 with a size of zero stretch the mask over its whole parent, whatever the
    // screen size.
    if (t == UIPanelType::mask)
      return eng::Template::Parse(R"({"name":"mask","anchorMin":[0,0],"anchorMax":[1,1],"size":[0,0]})", "mask.json");
    return nullptr;
  }
  std::shared_ptr<const eng::Template> MessagePanel() override { return nullptr; }
};

// The shipped template of a bar, read without a renderer.
std::shared_ptr<const eng::Template> BarTemplate(std::string_view name) {
  // Static, so the assets are opened once and stay alive for every later call.
  static eng::Assets assets(testing_support::BuiltAssets(), nullptr);
  eng::Archive* panelres = assets.Open("panelres");
  // Null when the archive cannot be opened. Callers pass .get() of the returned pointer straight
  // into Create, so their reference lasts just until that call returns.
  return panelres ? panelres->LoadTemplate(name) : nullptr;
}

// Both bars on a 540 x 960 screen above a panel manager, in languages whose formats show the
// arguments plainly.
class BarScene {
 public:
  BarScene() {
    // The captions read the same in both languages, so a switch of language shows up only in the
    // three formats below.
    const language_testing::Entries captions = {{"设置", "Settings"}, {"主题", "Themes"}, {"新游戏", "New"}, {"提示", "Hint"}, {"撤销", "Undo"}};
    language_testing::Entries english = {{"分数:", "S {0}"}, {"时间:", "T {0}:{1}"}, {"移动:", "M {0}"}};
    language_testing::Entries chinese = {{"分数:", "分 {0}"}, {"时间:", "时 {0}:{1}"}, {"移动:", "移 {0}"}};
    english.insert(english.end(), captions.begin(), captions.end());
    chinese.insert(chinese.end(), captions.begin(), captions.end());
    files.Put(L::English, english);
    files.Put(L::ChineseSimplified, chinese);
    lm = std::make_unique<LanguageManager>(language_testing::TwoLanguages(), files.Reader());
    lm->LoadLanguae();
    eng::Node& root = h.app().scene().root();
    top = UITopPanel::Create(root, BarTemplate(UITopPanel::kTemplate).get(), layout);
    BottomBarHooks hooks;
    // The hooks look the flags up through this on each call, so a test may change playing or
    // canPlay in the middle of a run and the bar sees it.
    hooks.playing = [this] { return playing; };
    hooks.canPlay = [this] { return canPlay; };
    hooks.stopHint = [this] { events.push_back("stop hint"); };
    hooks.hint = [this] { events.push_back("hint"); };
    hooks.undo = [this] { events.push_back("undo"); };
    hooks.leftHandMode = [this] { return leftHand; };
    // Both directions go into the same list as the hint and undo events, which lets a test compare
    // their order as well as their number.
    hooks.showBanner = [this](bool show) { events.push_back(show ? "banner on" : "banner off"); };
    bottom = UIBottomPanel::Create(root, BarTemplate(UIBottomPanel::kTemplate).get(), layout, h.app().tweens(), hooks,
                                   BindLanguageTexts);
    // Created after the bars, so that its layers draw above them.
    UIManagerServices services;
    services.panels = &panels;
    ui = std::make_unique<UIManager>(root, h.app().tweens(), h.app().tasks(), std::move(services));
    top->Init();
  }
  // The hooks hold this, so a copied scene would go on reading the flags and filling the events of
  // the one it was copied from.
  BarScene(const BarScene&) = delete;
  BarScene& operator=(const BarScene&) = delete;

  // The name must exist in the bar: the result of Find is dereferenced unchecked.
  eng::Node& Button(std::string_view name) { return *bottom->node().Find(name); }
  void Tap(std::string_view name) {
    // Taps at the button's present place, so after a slide or a change of order the tap follows
    // the button.
    const eng::Vec3 at = Button(name).WorldPosition();
    h.Tap({at.x, at.y});
  }
  // Zero when the bar is fully shown and minus bottom->top() when it is fully hidden; values
  // between belong to a slide.
  float BarY() const { return bottom->node().local_position().y; }
  float BarAlpha() const { return bottom->node().GetComponent<eng::CanvasGroup>()->alpha(); }
  float Scale(std::string_view name) { return Button(name).local_scale().x; }
  // The buttons' names from left to right on the screen.
  std::vector<std::string> ButtonsLeftToRight() {
    std::vector<eng::Node*> nodes;
    for (const auto& b : bottom->buttomTransforms()) nodes.push_back(b.Get());
    // Sorted by world position, because the order in the bar's own list need not be the order seen
    // on the screen.
    std::sort(nodes.begin(), nodes.end(), [](eng::Node* a, eng::Node* b) { return a->WorldPosition().x < b->WorldPosition().x; });
    std::vector<std::string> names;
    for (eng::Node* n : nodes) names.push_back(n->name());
    return names;
  }

  // Members are destroyed in reverse order, so the declaration order matters: ui goes before
  // panels, which it points to, and before h, whose scene, tweens and tasks it was given.
  testing_support::Harness h;
  FakeLanguageFiles files;
  std::unique_ptr<LanguageManager> lm;
  fakes::ManualLayout layout;
  SettingsOnly panels;
  UITopPanel* top = nullptr;
  UIBottomPanel* bottom = nullptr;
  std::unique_ptr<UIManager> ui;
  Events events;
  // By default no game is running, so the bar does not count down and the new-game button pulses
  // until a test says otherwise.
  bool playing = false;
  bool canPlay = false;
  bool leftHand = false;
};

// Joins the scene to the fixture, so tests use its members directly and each starts from a new
// one. Tests that loop over cases build a BarScene per case instead, so no events or panels carry
// over.
class Bars : public ::testing::Test, public BarScene {};

// A shipped bar's template; the texts it names are its langKey data.
std::string LabelKey(eng::Node& button) {
  // A missing label or missing data gives an empty key, which the calling test reports by button
  // name instead of crashing on a null pointer.
  const eng::Node* label = button.Find("Label");
  const auto* data = label ? label->GetComponent<eng::NodeData>() : nullptr;
  return data ? data->String("langKey", "") : "";
}

TEST_F(Bars, TheTimeTextShowsMinutesAndSecondsWithTwoDigitsAtLeast) {
  // Minutes never roll over into hours: 125 is 2 * 60 + 5, giving 02:05, while 6000 is 100 * 60,
  // giving 100:00 with a third digit.
  const std::map<int, std::string> cases = {
      {0, "T 00:00"}, {5, "T 00:05"}, {125, "T 02:05"}, {3599, "T 59:59"}, {3600, "T 60:00"}, {6000, "T 100:00"}};
  for (const auto& [seconds, expected] : cases) {
    top->SetTimeText(seconds, false);
    EXPECT_EQ(top->text_time()->text(), expected) << seconds;
  }
  top->SetScoreText(480);
  top->SetMoveText(12);
  EXPECT_EQ(top->text_score()->text(), "S 480");
  EXPECT_EQ(top->text_move()->text(), "M 12");
}

// A rewrite is seen by a marker put into the widget beforehand: a call that writes replaces it.
TEST_F(Bars, TheTimeTextIsRewrittenOnlyWhenTheWholeSecondChangesOrWhenForced) {
  struct Step {
    int seconds;
    bool froce;
    bool rewritten;
  };
  // Each step depends on the second left by the one before. The first 7 is written because nothing
  // equal was shown yet, the second is skipped, the third is forced; going back from 8 to 7, or
  // down to 0, counts as a change like any other.
  const std::vector<Step> steps = {
      {7, false, true},  {7, false, false}, {7, true, true},  {8, false, true},
      {8, false, false}, {7, false, true},  {0, false, true}, {0, false, false},
  };
  for (size_t i = 0; i < steps.size(); ++i) {
    top->text_time()->set_text("marker");
    top->SetTimeText(steps[i].seconds, steps[i].froce);
    EXPECT_EQ(top->text_time()->text() != "marker", steps[i].rewritten) << "step " << i;
  }
  // A new language rewrites the same second in its own words.
  top->text_time()->set_text("marker");
  // The last step left the clock at 0, so the new language must write 00:00 over the marker
  // although the second has not changed.
  lm->UpdateLoadLanguae(L::ChineseSimplified);
  EXPECT_EQ(top->text_time()->text(), "时 00:00");
}

TEST_F(Bars, WithTimeAndMovesOffOnlyTheScoreIsShown) {
  top->SetTimeText(61, false);
  top->SetMoveText(3);
  top->ShowMoveAndTime(false);
  EXPECT_EQ(top->text_time()->text(), "");
  EXPECT_EQ(top->text_move()->text(), "");
  // Values set while the two texts are off must be remembered without being shown.
  top->SetScoreText(505);
  top->SetTimeText(62, false);
  top->SetMoveText(4);
  // A change of language rewrites the texts, and must not bring the two hidden ones back with it.
  lm->UpdateLoadLanguae(L::ChineseSimplified);
  EXPECT_EQ(top->text_score()->text(), "分 505");
  EXPECT_EQ(top->text_time()->text(), "");
  EXPECT_EQ(top->text_move()->text(), "");
  // Turning them on shows the newest values, 62 s as 01:02 and 4 moves, not the 61 and 3 from
  // before they were hidden.
  top->ShowMoveAndTime(true);
  EXPECT_EQ(top->text_time()->text(), "时 01:02");
  EXPECT_EQ(top->text_move()->text(), "移 4");
}

TEST(BottomBar, DuringPlayWithNoPanelOpenTheBarHidesFiveSecondsAfterItWasLastShownOrPressed) {
  struct Case {
    const char* label;
    bool playing;
    bool panelOpen;
    bool hides;
  };
  // One case hides and two differ from it by a single condition, so each condition is seen to hold
  // the bar by itself.
  const std::vector<Case> cases = {
      {"playing", true, false, true},
      {"panel open", true, true, false},
      {"between games", false, false, false},
  };
  for (const Case& c : cases) {
    BarScene s;
    s.playing = c.playing;
    if (c.panelOpen) s.ui->Open(UIPanelType::settings);
    s.h.Frames(295);  // 4.92 s
    EXPECT_TRUE(s.bottom->isShow()) << c.label;
    EXPECT_EQ(s.BarY(), 0) << c.label;
    s.h.Frames(40);  // 5.58 s: the countdown ran out and the slide is over
    EXPECT_EQ(!s.bottom->isShow(), c.hides) << c.label;
    // Compared exactly: a finished slide must land on its end value, not merely near it.
    EXPECT_EQ(s.BarY(), c.hides ? -s.bottom->top() : 0) << c.label;
    EXPECT_EQ(s.BarAlpha(), c.hides ? 0 : 1) << c.label;
    EXPECT_EQ(s.events == Events{"banner on"}, c.hides) << c.label;
  }
}

TEST_F(Bars, APressRestartsTheCountdownAndAShowingCompletesWithAFreshOne) {
  playing = true;
  canPlay = true;
  h.Frames(240);  // 4 s
  // Pressed one second before the first countdown would end, which moves the end to about nine
  // seconds after the start.
  Tap("hint");
  h.Frames(280);  // 8.7 s after the start, 4.7 s after the press
  EXPECT_TRUE(bottom->isShow());
  // Now 330 frames or 5.5 s since the press: the 5 s countdown and the 0.3 s slide both fit in, so
  // the bar must be hidden and at rest.
  h.Frames(50);
  EXPECT_FALSE(bottom->isShow());
  EXPECT_FALSE(bottom->sliding());
  bottom->Show(true);
  // The countdown starts when the upward slide is complete. Counted from the call to Show, these
  // 308 frames would be 5.13 s and the bar would already be leaving.
  h.Frames(18 + 290);  // slid up in 0.3 s, then 4.83 s
  EXPECT_TRUE(bottom->isShow());
  h.Frames(50);
  EXPECT_FALSE(bottom->isShow());
  // A press stops the running hint before it asks for a new one, and the banner comes on at each
  // hiding and goes off at the showing between them.
  EXPECT_EQ(events, (Events{"stop hint", "hint", "banner on", "banner off", "banner on"}));
}

TEST_F(Bars, ASlideAwayTurnedRoundGoesBackFromWhereItIsWithoutAJump) {
  const float top = bottom->top();
  ASSERT_GT(top, 0);
  bottom->Show(false);
  std::vector<float> ys;
  // Nine frames are half of the 18 that a 0.3 s slide takes, so the bar is turned round near its
  // fastest point, where a jump would be largest.
  for (int i = 0; i < 9; ++i) {
    h.Frames(1);
    ys.push_back(BarY());
  }
  const float turnedAt = ys.back();
  // A cosine slide is half way down at half its time, about -0.5 * top. The wide limits leave room
  // for a frame more or less.
  EXPECT_LT(turnedAt, -0.3f * top);
  EXPECT_GT(turnedAt, -0.7f * top);
  bottom->Show(true);
  // The cap of 12 frames keeps a slide that never ends from looping for ever; the check after the
  // loop then fails.
  for (int i = 0; i < 12 && bottom->sliding(); ++i) {
    h.Frames(1);
    ys.push_back(BarY());
  }
  EXPECT_FALSE(bottom->sliding());
  EXPECT_EQ(BarY(), 0);
  EXPECT_EQ(BarAlpha(), 1);
  // Down nine frames, then up again in about as many; no frame moves more than a cosine step.
  const float maxStep = top * 0.5f * std::numbers::pi_v<float> * kStep / UIBottomPanel::kSlideTime * 1.01f;
  for (size_t i = 1; i < ys.size(); ++i) {
    EXPECT_LE(std::fabs(ys[i] - ys[i - 1]), maxStep) << "frame " << i;
    // Indices 0 to 8 were taken on the way down and 9 onwards on the way up. The step into index 9
    // is the turn itself, so it is held to the size limit but to no direction.
    if (i < 9) {
      EXPECT_LT(ys[i], ys[i - 1]) << "frame " << i;
    } else if (i > 9) {
      EXPECT_GT(ys[i], ys[i - 1]) << "frame " << i;
    }
  }
  EXPECT_LE(ys.size(), 9u + 10u);
  // The banner never had its turn: the bar never got out of the way.
  EXPECT_TRUE(events.empty()) << events.front();
  // Turned round again on the way up, it goes down from there and leaves the edge to the banner.
  bottom->Show(false);
  // Four frames down and two up leave the bar between its ends, so the last call again starts in
  // mid-slide. Thirty frames are more than a full slide needs.
  h.Frames(4);
  bottom->Show(true);
  h.Frames(2);
  bottom->Show(false);
  h.Frames(30);
  EXPECT_EQ(BarY(), -top);
  // One entry for three calls: the bar never finished hiding before the last one, so there was no
  // banner to take off in between.
  EXPECT_EQ(events, Events{"banner on"});
}

TEST_F(Bars, LeftHandModeShowsTheButtonsInReverseAuthoredOrder) {
  const std::vector<std::string> authored = {"setting", "theme", "newgame", "hint", "undo"};
  const std::vector<std::string> reversed(authored.rbegin(), authored.rend());
  // On is asked for twice running, because a repeated call must keep the reversed order and not
  // flip it back.
  for (bool on : {true, false, true, true, false}) {
    leftHand = on;
    bottom->ChangeLeftHandMode();
    EXPECT_EQ(ButtonsLeftToRight(), on ? reversed : authored) << on;
  }
  // The order survives a new orientation, and the pulse stays on the new-game button.
  leftHand = true;
  bottom->ChangeLeftHandMode();
  // The screen is turned before the layout changes, so that whatever is laid out anew finds the
  // wide size.
  h.app().scene().SetScreenSize({960, 540});
  layout.Change(3);
  EXPECT_EQ(ButtonsLeftToRight(), reversed);
  h.Frames(9);
  // The pulse must follow the button and not its place. After nine frames its scale is clearly
  // above 1, while undo, now at the left end, has kept its size.
  EXPECT_GT(Scale("newgame"), 1.01f);
  EXPECT_EQ(Scale("undo"), 1);
}

TEST(BottomBar, ButtonsRouteByNameAndEveryPanelGoesThroughThePanelManager) {
  struct Case {
    const char* button;
    bool playing, canPlay;
    std::vector<UIPanelType> open;  // top first
    Events events;
    const char* logged;
  };
  // The theme and new-game panels have no template here, so their log line stands for the attempt
  // to open them, and the list of open panels stays empty. During a game that cannot be played,
  // newgame only stops the hint: no panel and no message.
  const std::vector<Case> cases = {
      {"setting", true, true, {UIPanelType::settings}, {"stop hint"}, nullptr},
      {"theme", true, true, {}, {"stop hint"}, "no template for panel \"theme\" (3)"},
      {"newgame", false, false, {}, {"stop hint"}, "no template for panel \"newgame\" (1)"},
      {"newgame", true, false, {}, {"stop hint"}, nullptr},
      {"hint", true, true, {}, {"stop hint", "hint"}, nullptr},
      {"undo", true, true, {}, {"stop hint", "undo"}, nullptr},
  };
  for (const Case& c : cases) {
    BarScene s;
    s.playing = c.playing;
    s.canPlay = c.canPlay;
    // A greyed button only looks grey; it still reacts.
    s.bottom->HintButtonDisable(true);
    s.bottom->UndoButtonDisable(true);
    s.h.Frames(1);
    // Opened just before the tap, so that messages from building the scene are not counted.
    eng::LogCapture log;
    s.Tap(c.button);
    EXPECT_EQ(s.ui->OpenPanels(), c.open) << c.button;
    EXPECT_EQ(s.events, c.events) << c.button;
    if (c.logged) {
      EXPECT_TRUE(log.Contains(c.logged)) << c.button;
    } else {
      EXPECT_FALSE(log.Contains("no template")) << c.button;
      // Spelled as the log spells it; the unknown name below shows the full message.
      EXPECT_FALSE(log.Contains("erro")) << c.button;
    }
    eng::LogCapture unknown;
    // No button has this name, so it goes straight to the handler: it must be reported and must
    // not be fatal.
    s.bottom->OnButtonClick("bogus");
    EXPECT_TRUE(unknown.Contains("button name erro :bogus"));
  }
}

TEST_F(Bars, GreyingChangesOnlyTheLookOfHintAndUndo) {
  const auto alpha = [&](std::string_view name) { return Button(name).GetComponent<eng::CanvasGroup>()->alpha(); };
  bottom->HintButtonDisable(true);
  bottom->UndoButtonDisable(true);
  EXPECT_FLOAT_EQ(alpha("hint"), 0.4f);
  EXPECT_FLOAT_EQ(alpha("undo"), 0.4f);
  EXPECT_FLOAT_EQ(alpha("newgame"), 1);
  // Only hint is restored, which shows that the two buttons keep their grey state separately.
  bottom->HintButtonDisable(false);
  EXPECT_FLOAT_EQ(alpha("hint"), 1);
  EXPECT_FLOAT_EQ(alpha("undo"), 0.4f);
}

TEST_F(Bars, TheNewGameButtonPulsesOnlyBetweenGamesOnTheBareTable) {
  // Runs a frame itself and compares the scale on both sides of it, so each use also moves time
  // forward by one frame.
  const auto pulsing = [&] {
    const float before = Scale("newgame");
    h.Frames(1);
    return Scale("newgame") != before;
  };
  h.Frames(2);
  EXPECT_TRUE(pulsing());
  playing = true;
  h.Frames(1);
  // A stopped pulse must put the button back to exactly 1, not leave it at the size it had
  // reached.
  EXPECT_EQ(Scale("newgame"), 1);
  EXPECT_FALSE(pulsing());
  playing = false;
  // No game is running now, so the open panel alone has to hold the pulse.
  ui->Open(UIPanelType::settings);
  h.Frames(1);
  EXPECT_FALSE(pulsing());
  EXPECT_EQ(Scale("newgame"), 1);
  ui->Close();
  h.Frames(1);
  EXPECT_TRUE(pulsing());
}

TEST_F(Bars, TheUndoPulseRunsWhenAskedAndAnyPressStopsItAtNormalSize) {
  h.Frames(10);
  EXPECT_EQ(Scale("undo"), 1);
  bottom->ShowUndoAni(true);
  h.Frames(10);
  EXPECT_GT(Scale("undo"), 1.01f);
  bottom->ShowUndoAni(true);  // already running: goes on
  h.Frames(1);
  // A pulse begun again from size 1 would show as a drop here, one frame after the second call.
  EXPECT_GT(Scale("undo"), 1.01f);
  // A different button is pressed on purpose: the pulse on undo ends at any press, and at once,
  // before another frame runs.
  Tap("setting");
  EXPECT_EQ(Scale("undo"), 1);
  h.Frames(10);
  EXPECT_EQ(Scale("undo"), 1);
}

TEST(AutoHide, TheNodeGoesAwayItsTimeAfterEachShow) {
  testing_support::Harness h;
  eng::Node* note = h.app().scene().root().AddChild("Note");
  auto* hide = note->AddComponent<UIAutoHide>(0.5f);
  // Starts inactive, so Show has to wake the node as well as start its time.
  note->SetActive(false);
  hide->Show();
  EXPECT_TRUE(note->active_self());
  h.Frames(20);
  hide->Show();  // counts afresh
  // Half a second is 30 frames. The node is still there 48 frames after the first Show, so the
  // second must have restarted the time; three more make 31 since the second, and it is gone.
  h.Frames(28);
  EXPECT_TRUE(note->active_self());
  h.Frames(3);
  EXPECT_FALSE(note->active_self());
  // A full second passes while hidden. It must not be taken off the time of the next Show.
  h.Frames(60);
  hide->Show();
  EXPECT_TRUE(note->active_self());
  h.Frames(31);
  EXPECT_FALSE(note->active_self());
}

// The bars keep to the bands the table leaves free, and keep clear of every pile's resting place.
TEST(BarGeometry, TheBarsStayInTheirBandsAndClearOfEveryPile) {
  struct Box {
    float left, right, bottom, top;
  };
  // The gap between two boxes, the larger of the horizontal and the vertical one (negative: they
  // overlap).
  const auto gap = [](Box a, Box b) {
    // For example, boxes from 0 to 10 and from 15 to 20 across, at the same height, give max(0 -
    // 20, 15 - 10) = 5 across and a negative value upwards, so the gap is 5. Separation along one
    // axis is enough.
    return std::max(std::max(a.left - b.right, b.left - a.right), std::max(a.bottom - b.top, b.bottom - a.top));
  };
  const std::vector<eng::Vec2> screens = {{1080, 1920}, {1080, 2400}, {1536, 2048}, {720, 1280}};
  for (eng::Vec2 portrait : screens) {
    for (int layoutId = 0; layoutId < 4; ++layoutId) {
      // Layouts 0 and 1 are upright; 2 and 3 lie on their side, so width and height change places.
      const eng::Vec2 screen = layoutId >= 2 ? eng::Vec2{portrait.y, portrait.x} : portrait;
      const TableGeometry table = ComputeTableGeometry(layoutId, screen);
      const TopBarGeometry topBar = ComputeTopBarGeometry(layoutId, screen);
      const BottomBarGeometry bottomBar = ComputeBottomBarGeometry(layoutId, screen);
      // The origin is the middle of the screen with y upwards, so a 1920 high screen runs from
      // -960 to 960. The top bar hangs from the upper edge and the bottom bar stands on the lower
      // one.
      const Box topBox{-topBar.width / 2, topBar.width / 2, screen.y / 2 - topBar.height, screen.y / 2};
      const Box bottomBox{-bottomBar.width / 2, bottomBar.width / 2, -screen.y / 2, -screen.y / 2 + bottomBar.height};
      const std::string where = std::to_string(layoutId) + " at " + std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y));
      const auto check = [&](eng::Vec2 p) {
        // The points are card centres, so half a card is added on every side.
        const Box pile{p.x - table.cardSize.x / 2, p.x + table.cardSize.x / 2, p.y - table.cardSize.y / 2, p.y + table.cardSize.y / 2};
        // The margin grows with the screen: 9.6 at a height of 1920 and 5.4 at 1080.
        EXPECT_GE(gap(pile, topBox), 0.005f * screen.y) << where;
        EXPECT_GE(gap(pile, bottomBox), 0.005f * screen.y) << where;
      };
      for (eng::Vec2 p : table.columns) check(p);
      for (eng::Vec2 p : table.stock) check(p);
      for (eng::Vec2 p : table.slots) check(p);
      EXPECT_LE(bottomBar.width, screen.x) << where;
      // The buttons' cells side by side may not be wider than the bar; the half unit is for
      // rounding.
      EXPECT_LE(UIBottomPanel::kButtons.size() * bottomBar.cellWidth, bottomBar.width + 0.5f) << where;
      EXPECT_LE(3 * topBar.spacing, topBar.width + 0.5f) << where;
    }
  }
}

// The shipped files as the bars read them: every caption is there and the formats fit.
TEST(ShippedBarTexts, EveryLanguageTranslatesTheBarsWithFittingFormats) {
  const std::filesystem::path folder = testing_support::BuiltAssets();
  ASSERT_FALSE(folder.empty()) << "MARROWFIN_ASSETS is not set";
  eng::Assets assets(folder, nullptr);
  const LanguageSetup setup = ShippedLanguageSetup();
  for (L language : setup.languagelist) {
    // A new manager for each language, so a text that one lacks cannot be filled from the language
    // loaded before it.
    LanguageManager manager(setup, AssetLanguageReader(assets));
    ASSERT_TRUE(manager.LoadLanguaeInfo(language));
    // From here on a single log line fails the language, so even a lookup or format that merely
    // complains is caught.
    eng::LogCapture log;
    const std::string time = MyString::AppendFormat(manager.GetString(UITopPanel::key_time), "59", "07");
    EXPECT_NE(time.find("59"), std::string::npos) << time;
    // Minutes must stand before seconds, so a translation that swaps the two placeholders fails.
    EXPECT_LT(time.find("59"), time.find("07")) << time;
    for (std::string_view key : {UITopPanel::key_score, UITopPanel::key_move}) {
      const std::string text = MyString::AppendFormat(manager.GetString(key), 1234);
      EXPECT_NE(text.find("1234"), std::string::npos) << text;
      // A brace left over means that a placeholder was not filled by the one argument given.
      EXPECT_EQ(text.find('{'), std::string::npos) << text;
    }
    const auto bar = eng::Instantiate(*BarTemplate(UIBottomPanel::kTemplate));
    for (std::string_view name : UIBottomPanel::kButtons) {
      const std::string key = LabelKey(*bar->Find(name));
      EXPECT_NE(key, "") << name;
      EXPECT_NE(manager.GetString(key), "") << key;
    }
    EXPECT_TRUE(log.lines().empty()) << LanguageName(language) << ": " << log.lines().front();
  }
}

// The node's rectangle in its parent's space.
eng::Rect InParent(const eng::Node& n) {
  const eng::Rect r = n.LocalRect();
  const eng::Affine m = n.LocalAffine();
  // Two opposite corners are mapped and then sorted, so a mirrored node still gets a positive
  // width and height. This gives the true box for nodes that are moved or scaled, but not for
  // turned ones.
  const eng::Vec2 a = m.Apply({r.x, r.y}), b = m.Apply({r.x + r.w, r.y + r.h});
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

// Both bars drawn with the real artwork and texts over a table background, in both orientations
// and both languages: every text fits its place. With MARROWFIN_SHOTS set, the pictures are
// saved there for a look.
TEST(BarPictures, EveryTextFitsItsPlaceInBothOrientationsAndLanguages) {
  const std::filesystem::path folder = testing_support::BuiltAssets();
  ASSERT_FALSE(folder.empty()) << "MARROWFIN_ASSETS is not set";
  // Null when the variable is unset; the measurements then run just the same and no pictures are
  // written.
  const char* shots = std::getenv("MARROWFIN_SHOTS");
  struct Case {
    eng::Vec2 screen;
    int layoutId;
    L language;
    const char* file;
  };
  const std::vector<Case> cases = {
      {{1080, 1920}, 0, L::English, "bars_portrait_en.png"},
      {{1080, 1920}, 1, L::ChineseSimplified, "bars_portrait_left_zh.png"},
      {{1920, 1080}, 2, L::English, "bars_landscape_en.png"},
      {{1920, 1080}, 2, L::ChineseSimplified, "bars_landscape_zh.png"},
  };
  for (const Case& c : cases) {
    testing_support::Harness h(static_cast<int>(c.screen.x), static_cast<int>(c.screen.y));
    // Unlike the shared template loader, this one gets the renderer, because the pictures need
    // real sprites.
    eng::Assets assets(folder, h.app().sdl_renderer());
    LanguageManager lm(ShippedLanguageSetup(), AssetLanguageReader(assets));
    ASSERT_TRUE(lm.LoadLanguaeInfo(c.language));
    eng::Node& root = h.app().scene().root();
    // The table beneath: its background and the piles' places.
    const bool landscape = c.layoutId >= 2;
    // Added first, then the piles, then the bars, so that each layer is drawn over the one before.
    eng::Node* bg = root.AddChild("Background");
    bg->set_anchors({0, 0}, {1, 1});
    bg->set_size_delta({0, 0});
    eng::Archive* bgArchive = assets.Open("bg0");
    ASSERT_NE(bgArchive, nullptr);
    bg->AddComponent<eng::Image>()->set_sprite(bgArchive->Sprite(landscape ? "bg0_landscape" : "bg0"));
    eng::Archive* ui = assets.Open("panelres");
    ASSERT_NE(ui, nullptr);
    const TableGeometry table = ComputeTableGeometry(c.layoutId, c.screen);
    const auto pile = [&](eng::Vec2 at) {
      eng::Node* n = root.AddChild("Pile");
      n->set_size(table.cardSize);
      n->set_anchored_position(at);
      n->AddComponent<eng::Image>()->set_sprite(ui->Sprite("UI/slot"));
    };
    for (eng::Vec2 p : table.columns) pile(p);
    for (eng::Vec2 p : table.stock) pile(p);
    for (eng::Vec2 p : table.slots) pile(p);

    fakes::ManualLayout layout;
    layout.layout = c.layoutId;
    UITopPanel* top = UITopPanel::Create(root, ui->LoadTemplate(UITopPanel::kTemplate).get(), layout);
    BottomBarHooks hooks;
    // Odd layouts are the left-handed ones, so the second case draws the buttons in reverse order.
    hooks.leftHandMode = [&] { return c.layoutId % 2 == 1; };
    UIBottomPanel* bottom =
        UIBottomPanel::Create(root, ui->LoadTemplate(UIBottomPanel::kTemplate).get(), layout, h.app().tweens(), hooks, BindLanguageTexts);
    top->Init();
    top->SetScoreText(1234);
    // Gives 59:59, four digits that all have to fit.
    top->SetTimeText(3599, false);
    top->SetMoveText(256);
    bottom->UndoButtonDisable(true);
    h.Frames(1);

    const std::string where = std::string(LanguageName(c.language)) + " layout " + std::to_string(c.layoutId);
    for (eng::Text* t : {top->text_score(), top->text_time(), top->text_move()}) {
      ASSERT_FALSE(t->text().empty()) << where;
      // A tenth of the width is kept free, so neighbouring texts do not run into each other.
      EXPECT_LE(t->PreferredSize().x, t->node().size().x * 0.9f) << where << ": " << t->text();
      EXPECT_LE(t->PreferredSize().y, top->node().size().y) << where << ": " << t->text();
    }
    for (const auto& b : bottom->buttomTransforms()) {
      eng::Node& labelNode = *b->Find("Label");
      auto* label = labelNode.GetComponent<eng::Text>();
      ASSERT_FALSE(label->text().empty()) << where << ": " << b->name();
      // Both in the button's space: the label's drawn text sits inside the button, below the icon.
      const eng::Rect labelBox = InParent(labelNode);
      const eng::Rect iconBox = InParent(*b->Find("Icon"));
      const eng::Vec2 drawn = label->PreferredSize();
      EXPECT_LE(drawn.x, b->size().x * 0.95f) << where << ": " << label->text();
      EXPECT_LE(drawn.y, labelBox.h + 0.5f) << where << ": " << label->text();
      // The button's space has its origin in the middle, so its lower edge is at minus half its
      // height.
      EXPECT_GE(labelBox.y, -b->size().y / 2) << where << ": " << label->text();
      // The label's upper edge may reach at most two units into the icon's box.
      EXPECT_LE(labelBox.y + labelBox.h, iconBox.y + 2) << where << ": " << label->text();
      // Text can be drawn smaller than asked for to make it fit; below this size it would fit but
      // be hard to read.
      EXPECT_GE(label->drawn_font_size(), 10) << where << ": " << label->text();
    }
    if (shots) {
      EXPECT_TRUE(h.app().Screenshot(std::filesystem::path(shots) / c.file));
    }
  }
}

}  // namespace

namespace {

// Where a node's rectangle centre lies on the screen (scene space).
eng::Vec2 CentreOf(const eng::Node& n) {
  // The rectangle need not lie evenly round the node's own origin, so its middle is worked out
  // first and then mapped to the scene.
  const eng::Rect r = n.LocalRect();
  return n.LocalToWorld().Apply({r.x + r.w / 2, r.y + r.h / 2});
}

// The top bar's three texts, in the shipped English, at narrow, tiny, low and ordinary sizes: one
// font size for all, each inside the screen and the bar, none over another (icons included),
// spread across a wide bar, and the labels given up for icons only where they would not be
// readable.
// The shipped top bar in English on a screen of its own.
struct ShippedTopBar {
  // The parameter h hides the member of that name, hence this->h. The harness is declared before
  // the assets and so is built first, which lets the assets use its renderer.
  ShippedTopBar(const std::filesystem::path& folder, int w, int h, int layoutId)
      : h(w, h), assets(folder, this->h.app().sdl_renderer()), lm(ShippedLanguageSetup(), AssetLanguageReader(assets)) {
    layout.layout = layoutId;
    eng::Archive* ui = assets.Open("panelres");
    // On failure top stays null. The tests check it before calling Show, which uses it unchecked.
    if (!lm.LoadLanguaeInfo(L::English) || !ui) return;
    top = UITopPanel::Create(this->h.app().scene().root(), ui->LoadTemplate(UITopPanel::kTemplate).get(), layout);
    if (top) top->Init();
  }
  void Show(int score, int seconds, int moves) {
    top->SetScoreText(score);
    top->SetTimeText(seconds, false);
    top->SetMoveText(moves);
    // One frame lets the new texts be fitted and placed before they are measured.
    h.Frames(1);
  }
  testing_support::Harness h;
  eng::Assets assets;
  LanguageManager lm;
  fakes::ManualLayout layout;
  UITopPanel* top = nullptr;
};

TEST(TopBarTexts, FitTheBarAtEverySize) {
  const std::filesystem::path folder = testing_support::BuiltAssets();
  ASSERT_FALSE(folder.empty()) << "MARROWFIN_ASSETS is not set";
  struct Case {
    int w, h, layoutId;
    bool compact;
  };
  // Narrow, or low and wide, is not enough to lose the labels: 300x1000 and 1280x300 keep them,
  // while 200x200 and 240x320 change to icons.
  const Case cases[] = {{300, 1000, 0, false}, {200, 200, 0, true},    {1280, 300, 2, false},
                        {540, 960, 0, false},  {1920, 1080, 2, false}, {240, 320, 0, true}};
  for (const Case& c : cases) {
    const std::string where = std::to_string(c.w) + "x" + std::to_string(c.h);
    ShippedTopBar bar(folder, c.w, c.h, c.layoutId);
    UITopPanel* top = bar.top;
    ASSERT_NE(top, nullptr);
    bar.Show(12345, 3599, 999);

    EXPECT_EQ(top->compact(), c.compact) << where;
    const float barBottom = CentreOf(top->node()).y - top->node().size().y / 2;
    // Starts at the screen's left edge, so the first text is tested against the edge by the same
    // check that tests the others against their neighbour.
    float lastRight = -c.w / 2.0f;
    std::vector<float> centres;
    const char* icons[] = {"ScoreIcon", "TimeIcon", "MovesIcon"};
    int i = 0;
    for (eng::Text* t : {top->text_score(), top->text_time(), top->text_move()}) {
      ASSERT_FALSE(t->text().empty()) << where;
      EXPECT_EQ(t->font_size(), top->text_score()->font_size()) << where << ": " << t->text();
      EXPECT_GE(t->font_size(), 9) << where << ": " << t->text();
      const eng::Vec2 size = t->PreferredSize();
      const eng::Vec2 at = CentreOf(t->node());
      float left = at.x - size.x / 2;
      const eng::Node* icon = top->node().Find(icons[i++]);
      ASSERT_NE(icon, nullptr);
      EXPECT_EQ(icon->active_self(), c.compact) << where;
      if (c.compact) {
        const eng::Vec2 iconAt = CentreOf(*icon);
        EXPECT_LT(iconAt.x + icon->size().x / 2, left) << where << ": the icon lies before its value";
        // The icon belongs to its text, so the pair's left edge is what must clear the neighbour.
        left = iconAt.x - icon->size().x / 2;
      }
      EXPECT_GT(left, lastRight) << where << ": " << t->text() << " starts over its neighbour or off screen";
      lastRight = at.x + size.x / 2;
      EXPECT_GE(at.y - size.y / 2, barBottom - 0.5f) << where << ": " << t->text();
      EXPECT_LE(at.y + size.y / 2, c.h / 2.0f + 0.5f) << where << ": " << t->text();
      centres.push_back(at.x);
    }
    EXPECT_LT(lastRight, c.w / 2.0f) << where;
    // Fitting alone could be met by texts crowded in the middle. The first and last centres must
    // be 40% of the screen apart, 768 on one 1920 wide.
    EXPECT_GE(centres.back() - centres.front(), 0.4f * c.w) << where << ": the texts bunch together";
  }
}

// The clock ticks every second: a tick that keeps the texts' lengths keeps their size, drawn from
// the glyphs the face already holds, and the size is the one a fresh fit of the same texts gives.
TEST(TopBarTexts, TheClockTickingKeepsTheSizeAndTheFacesGlyphs) {
  const std::filesystem::path folder = testing_support::BuiltAssets();
  ASSERT_FALSE(folder.empty()) << "MARROWFIN_ASSETS is not set";
  for (const auto& [w, h, layoutId] : {std::tuple{540, 960, 0}, std::tuple{1920, 1080, 2}, std::tuple{200, 200, 0}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    ShippedTopBar bar(folder, w, h, layoutId);
    ASSERT_NE(bar.top, nullptr);
    bar.Show(480, 10, 12);
    const eng::FontLibrary* fonts = eng::FontLibrary::Current();
    ASSERT_NE(fonts, nullptr);
    // Read after the first fit, so only size changes caused by the ticking are counted.
    const size_t changes = fonts->size_changes();
    const int px = bar.top->text_time()->font_size();
    // Runs across the minute, from 00:59 to 01:00, where the digits change most while the length
    // stays the same.
    for (int second = 11; second <= 70; ++second) {
      bar.top->SetTimeText(second, false);
      bar.h.Frames(1);
    }
    // Checked before the second bar is built, so whatever fitting that one does cannot enter the
    // count.
    EXPECT_EQ(fonts->size_changes(), changes);
    EXPECT_EQ(bar.top->text_time()->font_size(), px);
    EXPECT_NE(bar.top->text_time()->text().find("01:10"), std::string::npos);
    // Set to the final values at once, so a size that depended on the sixty ticks in between would
    // differ.
    ShippedTopBar fresh(folder, w, h, layoutId);
    ASSERT_NE(fresh.top, nullptr);
    fresh.Show(480, 70, 12);
    EXPECT_EQ(fresh.top->text_time()->font_size(), px);
    EXPECT_EQ(fresh.top->compact(), bar.top->compact());
    // A longer value fits afresh, as a fresh bar would.
    bar.top->SetScoreText(4800000);
    fresh.top->SetScoreText(4800000);
    EXPECT_EQ(bar.top->text_score()->font_size(), fresh.top->text_score()->font_size());
  }
}

}  // namespace

namespace {

// The mouse resting by the bottom edge brings the hidden bar back and keeps it; moved away, the
// bar counts down afresh and goes.
TEST_F(Bars, TheMouseByTheBottomEdgeHoldsTheBarShown) {
  RevealBarNearBottomEdge(h.app().input(), *bottom);
  playing = true;
  // Six seconds, enough for the countdown and the slide. The mouse has not been moved yet, so
  // nothing holds the bar.
  h.Frames(360);
  ASSERT_FALSE(bottom->isShow()) << "hidden after its countdown";
  eng::Input& mouse = h.app().input();

  mouse.PointerMove({0, 200});  // over the table
  h.Frames(30);
  EXPECT_FALSE(bottom->isShow());

  // The lower edge is at -480; adding the band's height and taking off 2 puts the mouse just
  // inside the band's upper limit.
  mouse.PointerMove({30, -960 / 2.0f + BottomEdgeBand(960) - 2});
  h.Frames(30);
  EXPECT_TRUE(bottom->isShow());
  // Twice the countdown, so the bar is being held and not just waiting out the time since it
  // appeared.
  h.Frames(600);  // 10 s resting there
  EXPECT_TRUE(bottom->isShow()) << "held while the mouse rests by the edge";
  EXPECT_EQ(BarY(), 0);

  mouse.PointerMove({30, 0});
  // The same 295 and 40 frames as in the plain countdown test: leaving the band starts a full five
  // seconds, not what remained of an older count.
  h.Frames(295);
  EXPECT_TRUE(bottom->isShow()) << "a fresh countdown";
  h.Frames(40);
  EXPECT_FALSE(bottom->isShow());
}

}  // namespace

namespace {

// A button with a key shows it in a tip above the button while the mouse rests on it; a button
// without one shows none.
TEST_F(Bars, AButtonWithAKeyShowsItInATip) {
  RevealBarNearBottomEdge(h.app().input(), *bottom);
  h.Frames(30);
  // The tip hangs beside the bar and not inside it, so it is looked up from the bar's parent.
  eng::Node* tip = bottom->node().parent()->Find("Tooltip");
  ASSERT_NE(tip, nullptr);
  const auto hover = [&](std::string_view name) {
    const eng::Vec3 at = Button(name).WorldPosition();
    h.app().input().PointerMove({at.x, at.y});
    h.Frames(1);
  };
  struct Case {
    const char* button;
    const char* text;  // empty: no tip
  };
  // The button without a key comes between the two others, so the tip has to vanish when the mouse
  // goes straight from one button to the next, and then return with new text.
  for (const Case c : {Case{"newgame", "New  (N)"}, Case{"setting", ""}, Case{"undo", "Undo  (Z)"}}) {
    hover(c.button);
    const std::string expected = c.text;
    EXPECT_EQ(tip->active_self(), !expected.empty()) << c.button;
    if (expected.empty()) continue;
    EXPECT_EQ(tip->Find("Text")->GetComponent<eng::Text>()->text(), expected);
    EXPECT_GT(tip->WorldPosition().y, Button(c.button).WorldPosition().y) << "above its button";
    const float half = tip->size().x / 2, x = tip->WorldPosition().x;
    // Half a button's width is allowed, as a tip near the screen's side may have to shift inwards
    // to meet the limits below, which are half of the 540 wide screen.
    EXPECT_NEAR(x, Button(c.button).WorldPosition().x, Button(c.button).size().x / 2) << "over its button";
    EXPECT_GE(x - half, -270.0f) << "inside the screen";
    EXPECT_LE(x + half, 270.0f) << "inside the screen";
  }
  h.app().input().PointerMove({0, 200});
  h.Frames(1);
  EXPECT_FALSE(tip->active_self()) << "gone with the mouse";
}

}  // namespace
