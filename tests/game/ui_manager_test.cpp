/*
 * Drives a UIManager through a headless scene and checks the stack of open panels, the mask behind
 * them, their animation, input blocking, the win sequence and messages. The fixture builds the
 * manager on an interface root of its own and hands it fakes for the templates, ads, layout,
 * background and cards. Stack tests swap in panels that open and close at once and log into one
 * event list shared with the ad fake, so the order of panel and banner calls can be compared.
 * Animation and button tests keep the manager's own panels and let time pass first. Tests that
 * loop over cases rebuild the manager for each, which also drops the panel creators set before.
 */
#include "ui/ui_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/card.h"
#include "engine/assets.h"
#include "engine/button.h"
#include "engine/canvas_group.h"
#include "engine/log.h"
#include "engine/pointer.h"
#include "engine/scene.h"
#include "support/harness.h"
#include "ui/feedback_prompt.h"
#include "ui/ui_panel.h"

namespace {

using Events = std::vector<std::string>;
using T = UIPanelType;

// Panel names serve as template names, file names and event text, so expected lists can be built
// from the enum.
std::string Name(T t) { return std::string(UIPanelTypeName(t)); }

// A 200 x 200 panel at the screen centre with a close button on its left and an unknown one on
// its right, both routed by name.
std::string PanelJson(const std::string& name) {
  // The buttons are 40 wide and centred at x -50 and 50, so they cover -70..-30 and 30..70 and a
  // tap at either centre hits exactly one.
  return R"({"name":")" + name + R"(","size":[200,200],"image":{},"data":{"forChild":true},"children":[
    {"name":"CloseButton","pos":[-50,0],"size":[40,40],"image":{},"button":{}},
    {"name":"Bogus","pos":[50,0],"size":[40,40],"image":{},"button":{}}]})";
}
// Anchors from 0 to 1 with size 0 stretch the mask over its whole parent, so it catches taps that
// land beside a panel.
constexpr const char* kMaskJson =
    R"({"name":"BlackMask","anchorMin":[0,0],"anchorMax":[1,1],"size":[0,0],"image":{},"button":{},
        "data":{"buttonClick":true}})";
constexpr eng::Vec2 kCloseButtonAt{-50, 0};
constexpr eng::Vec2 kBogusAt{50, 0};
// The panels reach only 100 from the centre both ways, so this point misses them and falls on the
// mask.
constexpr eng::Vec2 kBackdropAt{220, 420};

// Serves templates from JSON held in memory. A type without an entry, or an empty message, gives
// null, which is how tests stage a missing template.
class FakeSource : public PanelSource {
 public:
  std::map<T, std::string> panels;
  std::string message;
  std::shared_ptr<const eng::Template> PanelPfb(T t) override {
    auto it = panels.find(t);
    return it == panels.end() ? nullptr : eng::Template::Parse(it->second, Name(t) + ".json");
  }
  std::shared_ptr<const eng::Template> MessagePanel() override {
    return message.empty() ? nullptr : eng::Template::Parse(message, "Message.json");
  }
};

// Logs into the caller's list, not its own, so banner and interstitial calls interleave with the
// probes' entries in true order. The list must outlive it.
class FakeAds : public PanelAdPolicy {
 public:
  explicit FakeAds(Events& e) : events(e) {}
  void SetBannerHideNotLogic() override { events.push_back("banner off"); }
  void SetBannerShowNotLogic() override { events.push_back("banner on"); }
  void ShowItWinAni() override { events.push_back("interstitial"); }
  bool IsShowItAD() const override { return adOnScreen; }
  Events& events;
  bool adOnScreen = false;
};

// Keeps a list of its own, so layout passes do not disturb the event lists that tests compare
// whole.
class FakeLayout : public PanelLayoutPass {
 public:
  void ApplyBeneath(eng::Node& root) override { calls.push_back("beneath " + root.name()); }
  void ApplyOwn(eng::Node& root) override { calls.push_back("own " + root.name()); }
  Events calls;
};

struct FakeBackground : RaycastTarget {
  void SetRaycastTarget(bool b) override { on = b; }
  bool on = true;
};

// Keeps the spared card as a bare address for comparison and does not look into it.
struct FakeCards : CardRaycastTargets {
  void SetCardsRaycastTarget(bool b, const Card* except) override {
    on = b;
    spared = except;
  }
  bool on = true;
  const Card* spared = nullptr;
};

// A panel that shows and hides at once and writes what happens to it into the shared events.
class ProbePanel : public UIPanelBase {
 public:
  ProbePanel(T type, Events& events) : type_(type), events_(events) {}
  T Type() const override { return type_; }
  void Open() override {
    UIPanelBase::Open();
    events_.push_back("+" + Name(type_));
  }
  // The callback runs last, after the base has closed and the entry is logged. A panel opened from
  // it therefore logs after this panel's "-" entry, an order the re-entrancy test relies on.
  void Close() override {
    UIPanelBase::Close();
    events_.push_back("-" + Name(type_));
    if (onClose) onClose();
  }
  void Init() override { inits++; }
  std::function<void()> onClose;
  int inits = 0;

 private:
  T type_;
  Events& events_;
};

// A feedback panel that also implements FeedbackPrompt with a fixed answer. A plain ProbePanel
// under the same type lacks that interface and stands for the case of no prompt.
class FeedbackProbe : public ProbePanel, public FeedbackPrompt {
 public:
  FeedbackProbe(bool answer, Events& events) : ProbePanel(T::feedback, events), answer_(answer) {}
  bool CanShowFB() override { return answer_; }

 private:
  bool answer_;
};

struct FakeStrip : eng::Component, MessageStrip {
  // The time is stored as std::to_string writes it, so expectations must format theirs the same
  // way: 2.0f becomes "2.000000".
  void Show(const std::string& message, float time) override { shown.push_back(message + " " + std::to_string(time)); }
  Events shown;
};

// Alpha, interactable and raycast blocking must all agree. A missing panel or group fails here and
// in Hidden alike, and a half-faded panel is neither, so neither check can pass by accident.
bool Shown(const UIPanelBase* p) {
  const auto* g = p ? p->canvasGroup() : nullptr;
  return g && g->alpha() == 1 && g->interactable() && g->blocks_raycasts();
}
bool Hidden(const UIPanelBase* p) {
  const auto* g = p ? p->canvasGroup() : nullptr;
  return g && g->alpha() == 0 && !g->interactable() && !g->blocks_raycasts();
}

// The mask is left out, because it has a template of its own and must not become a probe. The rule
// panel is listed, but the fixture gives it no template.
const std::vector<T> kAllPanels = {T::settings,  T::newgame,   T::rule,      T::theme,      T::statistics,
                                   T::win,       T::hintnewgame, T::feedback, T::noviceguide, T::confirm,
                                   T::coincount, T::showres,   T::getcoin,   T::magiccount, T::magicshop,
                                   T::usemagic,  T::feedback1, T::feedback2};

class UIManagerTest : public ::testing::Test {
 protected:
  UIManagerTest() {
    for (T t : kAllPanels)
      if (t != T::rule) source.panels[t] = PanelJson(Name(t));
    source.panels[T::mask] = kMaskJson;
    Build(nullptr);
  }

  // A fresh manager on a fresh interface root.
  void Build(eng::Assets* assets) {
    // The manager holds on to the root, so it goes first and the old root is destroyed after it.
    // The new root is stretched over the scene so that the mask can cover the screen.
    ui.reset();
    auto& scene = h.app().scene().root();
    if (root) scene.DestroyChildNow(root);
    root = scene.AddChild("UI");
    root->set_anchors({0, 0}, {1, 1});
    root->set_size_delta({0, 0});
    UIManagerServices s;
    s.panels = &source;
    s.ads = &ads;
    s.layout = &layout;
    s.background = &background;
    s.cards = &cards;
    s.assets = assets;
    // Reads the flag at call time, so a test may change firstDeal after the manager is built.
    s.inFirstSendCardState = [this] { return firstDeal; };
    ui = std::make_unique<UIManager>(*root, h.app().tweens(), h.app().tasks(), s);
  }

  // Every panel but the mask becomes a ProbePanel.
  void UseProbes() {
    // Creators belong to the current manager, so this has to be called again after each Build and
    // before the first panel is asked for.
    for (T t : kAllPanels)
      ui->SetPanelCreator(t, [this, t](eng::Node& n) { return n.AddComponent<ProbePanel>(t, events); });
  }
  // Asking for a panel builds it if need be but does not open it, so tests can prepare a probe
  // before its first Open.
  ProbePanel* Probe(T t) { return ui->GetPanel<ProbePanel>(t); }
  UIPanelBase* Mask() { return ui->GetPanel<UIPanelBase>(T::mask); }
  // Passes the animation time with 0.05 s to spare, so a panel set moving just before has arrived.
  void Settle() { h.Seconds(UIPanel::aniTime + 0.05f); }

  testing_support::Harness h;
  eng::Node* root = nullptr;
  Events events;
  FakeSource source;
  FakeAds ads{events};
  FakeLayout layout;
  FakeBackground background;
  FakeCards cards;
  bool firstDeal = false;
  // Declared last so that it is destroyed first, while the harness and the fakes it points to
  // still exist.
  std::unique_ptr<UIManager> ui;
};

// --- the stack ---

struct Step {
  enum Kind { Open, Close, CloseAll } kind;
  // Read for Open steps only; kClose and kCloseAll leave it at its default.
  T type = T::mask;
};
Step Open(T t) { return {Step::Open, t}; }
const Step kClose{Step::Close};
const Step kCloseAll{Step::CloseAll};

struct StackCase {
  const char* name;
  std::vector<Step> steps;
  Events events;          // open and close calls (+/-) and banner changes, in order
  std::vector<T> stack;   // top first
};

// Traced for two panels: opening statistics over settings logs "-settings" before "+statistics",
// and closing it logs "-statistics" before "+settings". The banner changes only when the stack
// leaves or reaches empty, so it appears once at each end however many panels come between.
TEST_F(UIManagerTest, StackOrderCallsAndBanner) {
  const StackCase cases[] = {
      {"first panel hides the banner", {Open(T::settings)}, {"banner off", "+settings"}, {T::settings}},
      {"a panel closes the one beneath",
       {Open(T::settings), Open(T::statistics)},
       {"banner off", "+settings", "-settings", "+statistics"},
       {T::statistics, T::settings}},
      {"closing re-opens the one beneath",
       {Open(T::settings), Open(T::statistics), kClose},
       {"banner off", "+settings", "-settings", "+statistics", "-statistics", "+settings"},
       {T::settings}},
      {"an overlay leaves the one beneath open, and is not re-opened after",
       {Open(T::theme), Open(T::confirm), kClose},
       {"banner off", "+theme", "+confirm", "-confirm"},
       {T::theme}},
      {"opening twice pushes twice",
       {Open(T::settings), Open(T::settings), kClose},
       {"banner off", "+settings", "-settings", "+settings", "-settings", "+settings"},
       {T::settings}},
      {"the last close shows the banner",
       {Open(T::settings), kClose},
       {"banner off", "+settings", "-settings", "banner on"},
       {}},
      {"CloseAll closes three, re-opening each beneath on the way, banner once",
       {Open(T::settings), Open(T::statistics), Open(T::newgame), kCloseAll},
       {"banner off", "+settings", "-settings", "+statistics", "-statistics", "+newgame", "-newgame", "+statistics",
        "-statistics", "+settings", "-settings", "banner on"},
       {}},
      {"a panel without template is not opened", {Open(T::rule)}, {}, {}},
      {"a panel without template leaves the open one alone",
       {Open(T::settings), Open(T::rule)},
       {"banner off", "+settings"},
       {T::settings}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared before Build, so anything logged while the previous manager goes away would count
    // against this case.
    events.clear();
    Build(nullptr);
    UseProbes();
    for (const auto& s : c.steps) {
      if (s.kind == Step::Open) ui->Open(s.type);
      if (s.kind == Step::Close) ui->Close();
      if (s.kind == Step::CloseAll) ui->CloseAll();
    }
    EXPECT_EQ(events, c.events);
    EXPECT_EQ(ui->OpenPanels(), c.stack);
    EXPECT_EQ(ui->WhetherWindowDisplay(), !c.stack.empty());
    // With nothing open the top is reported as the mask, not as an error, and callers must expect
    // that value.
    EXPECT_EQ(ui->GetTop(), c.stack.empty() ? T::mask : c.stack.front());
    EXPECT_TRUE(c.stack.empty() ? Hidden(Mask()) : Shown(Mask()));
  }
}

// A failed open must leave no trace: no node in the layer, not even the mask, and no banner call.
TEST_F(UIManagerTest, MissingTemplateIsLoggedAndBuildsNothing) {
  eng::LogCapture log;
  ui->Open(T::rule);
  EXPECT_TRUE(log.Contains("\"rule\""));
  EXPECT_EQ(ui->LayerPanel()->ChildCount(), 0u);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(ui->GetPanel<UIPanelBase>(T::rule), nullptr);
}

TEST_F(UIManagerTest, MaskLiesBeneathEveryPanel) {
  UseProbes();
  // Called for its side effect: settings is built but not opened, so it is in the layer before
  // statistics opens. The mask must still end up at index 0, which makes three children in all.
  ui->GetPanel<UIPanelBase>(T::settings);
  ui->Open(T::statistics);
  const auto* layer = ui->LayerPanel();
  ASSERT_EQ(layer->ChildCount(), 3u);
  EXPECT_EQ(layer->Child(0), &Mask()->node());
  EXPECT_LT(Mask()->node().SiblingIndex(), Probe(T::statistics)->node().SiblingIndex());
}

// The rows fall into three groups: layout beneath, own layout and Init; own layout and Init; own
// layout alone. Where both layout passes run, the one beneath comes first.
TEST_F(UIManagerTest, CreationRunsTheStepsOfEachId) {
  UseProbes();
  struct Row {
    T type;
    bool layoutBeneath, init;
  };
  const Row rows[] = {{T::settings, true, true},  {T::theme, true, true},     {T::win, true, true},
                      {T::noviceguide, true, true}, {T::confirm, false, true}, {T::getcoin, false, true},
                      {T::usemagic, false, true},  {T::newgame, false, false}, {T::statistics, false, false},
                      {T::feedback, false, false}, {T::coincount, false, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(Name(r.type));
    layout.calls.clear();
    ProbePanel* p = Probe(r.type);
    ASSERT_NE(p, nullptr);
    Events expected;
    if (r.layoutBeneath) expected.push_back("beneath " + Name(r.type));
    expected.push_back("own " + Name(r.type));
    EXPECT_EQ(layout.calls, expected);
    EXPECT_EQ(p->inits, r.init ? 1 : 0);
    EXPECT_TRUE(Hidden(p)) << "asked for, never opened";
    // The second request must return the same object and leave the Init count as it was, since
    // panels are kept and reused.
    EXPECT_EQ(Probe(r.type), p) << "created once";
    EXPECT_EQ(p->inits, r.init ? 1 : 0);
  }
  // Asking for a type that the component does not have gives null instead of a wrong cast.
  EXPECT_EQ(ui->GetPanel<UIPanel>(T::settings), nullptr) << "a probe is no UIPanel";
  EXPECT_FALSE(ui->WhetherWindowDisplay());
}

// --- re-entrant changes from inside panels ---

TEST_F(UIManagerTest, PanelOpeningAnotherWhileClosingIsNotReopened) {
  UseProbes();
  Probe(T::win)->onClose = [this] { ui->Open(T::newgame); };
  ui->Open(T::win);
  ui->Close();
  // The second "banner off" shows that win had already left the stack when its callback opened
  // newgame. No "banner on" and no second "+newgame" follow, so Close must look at the stack again
  // after a panel's Close returns.
  EXPECT_EQ(events, (Events{"banner off", "+win", "-win", "banner off", "+newgame"}));
  EXPECT_EQ(ui->OpenPanels(), (std::vector<T>{T::newgame}));

  // The callback is still set, so CloseAll meets another newgame pushed while it runs. It has to
  // go on until the stack is empty; closing the number of panels counted at the start would leave
  // one open.
  ui->Open(T::win);
  ui->CloseAll();
  EXPECT_TRUE(ui->OpenPanels().empty());
  EXPECT_TRUE(Hidden(Mask()));
}

// Both panels have their close button at the same point. The first tap must reach statistics
// because hidden settings blocks no raycasts, and the second must reach settings once it is back.
TEST_F(UIManagerTest, ClosingFromItsOwnButtonReopensTheOneBeneath) {
  ui->Open(T::settings);
  Settle();
  ui->Open(T::statistics);
  Settle();
  auto* settings = ui->GetPanel<UIPanel>(T::settings);
  auto* statistics = ui->GetPanel<UIPanel>(T::statistics);
  EXPECT_TRUE(Hidden(settings));
  ASSERT_TRUE(Shown(statistics));

  h.Tap(kCloseButtonAt);
  EXPECT_EQ(ui->OpenPanels(), (std::vector<T>{T::settings}));
  Settle();
  EXPECT_TRUE(Shown(settings));
  EXPECT_TRUE(Hidden(statistics));

  h.Tap(kCloseButtonAt);
  Settle();
  EXPECT_TRUE(ui->OpenPanels().empty());
  EXPECT_TRUE(Hidden(settings));
  EXPECT_TRUE(Hidden(Mask()));
}

TEST_F(UIManagerTest, UnknownButtonNameIsLoggedAndIgnored) {
  ui->Open(T::settings);
  Settle();
  // Starts after the panel has opened, so the capture covers just the tap.
  eng::LogCapture log;
  h.Tap(kBogusAt);
  EXPECT_TRUE(log.Contains("button name erro :Bogus"));
  EXPECT_EQ(ui->OpenPanels(), (std::vector<T>{T::settings}));
}

// What a backdrop tap does depends on the top panel: most close, feedback gives way to win, and
// win and getcoin stay. During the first deal the tap is ignored.
TEST_F(UIManagerTest, TapOnTheBackdrop) {
  struct Case {
    const char* name;
    std::vector<T> open;
    bool firstDeal;
    std::vector<T> after;
  };
  const Case cases[] = {
      {"closes the top panel", {T::settings, T::statistics}, false, {T::settings}},
      {"after the feedback panel opens the win panel", {T::feedback}, false, {T::win}},
      {"leaves the win panel", {T::win}, false, {T::win}},
      {"leaves the get-coins panel", {T::settings, T::getcoin}, false, {T::getcoin, T::settings}},
      {"does nothing during the first-start deal", {T::noviceguide}, true, {T::noviceguide}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Build(nullptr);
    // Probes open and close at once, so each tap can follow the opens without waiting.
    UseProbes();
    firstDeal = c.firstDeal;
    for (T t : c.open) ui->Open(t);
    h.Tap(kBackdropAt);
    EXPECT_EQ(ui->OpenPanels(), c.after);
  }
}

// --- animation ---

TEST_F(UIManagerTest, PanelFadesInAndOutAndTakesInputOnlyWhenOpen) {
  ui->Open(T::settings);
  auto* p = ui->GetPanel<UIPanel>(T::settings);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->canvasGroup()->alpha(), 0);
  EXPECT_FLOAT_EQ(p->node().local_scale().x, 0.9f);
  EXPECT_FALSE(p->canvasGroup()->blocks_raycasts()) << "a fresh panel waits for its animation";
  Settle();
  EXPECT_TRUE(Shown(p));
  EXPECT_FLOAT_EQ(p->node().local_scale().x, 1);

  ui->Close();
  // Input goes as soon as closing starts, while the panel is still fully visible, so a second tap
  // cannot hit a panel on its way out.
  EXPECT_FALSE(p->canvasGroup()->blocks_raycasts());
  EXPECT_EQ(p->canvasGroup()->alpha(), 1);
  Settle();
  EXPECT_TRUE(Hidden(p));
  EXPECT_FLOAT_EQ(p->node().local_scale().x, 0.9f);

  ui->Open(T::settings);
  // Completing by id must bring the panel to its end state with no time passed, input included.
  EXPECT_EQ(h.app().tweens().Complete(UIPanel::aniId), 2) << "the ad policy completes panel animations by id";
  EXPECT_TRUE(Shown(p));
}

// Input is switched on when the opening ends, so an opening cut short must not do so later, after
// the close. Checking each frame also catches a panel that takes input for a moment and then loses
// it.
TEST_F(UIManagerTest, ClosingDuringTheOpeningNeverLeavesAHiddenPanelCatchingInput) {
  ui->Open(T::settings);
  auto* p = ui->GetPanel<UIPanel>(T::settings);
  h.Seconds(UIPanel::aniTime / 2);
  ui->Close();
  for (int frame = 0; frame < 40; ++frame) {
    h.Frames(1);
    ASSERT_FALSE(p->canvasGroup()->blocks_raycasts()) << "frame " << frame;
    ASSERT_FALSE(p->canvasGroup()->interactable()) << "frame " << frame;
  }
  EXPECT_TRUE(Hidden(p));
}

// --- drags ---

TEST_F(UIManagerTest, DragLetsOnlyTheDraggedCardCatchThePointer) {
  ui->Open(T::settings);
  Settle();
  auto& input = h.app().input();
  auto* close = ui->LayerPanel()->Find("CloseButton");
  // Shows that the button can be hit before the drag, so the null results below mean something.
  ASSERT_EQ(input.HitTest(kCloseButtonAt), close);

  Card dragged;
  ui->SetGraphicRaycaster(&dragged);
  EXPECT_EQ(input.HitTest(kCloseButtonAt), nullptr);
  EXPECT_EQ(input.HitTest(kBackdropAt), nullptr);
  EXPECT_FALSE(background.on);
  EXPECT_FALSE(cards.on);
  EXPECT_EQ(cards.spared, &dragged);

  // Null ends the drag and must restore the panels, the background and the cards together, with no
  // card spared.
  ui->SetGraphicRaycaster(nullptr);
  EXPECT_EQ(input.HitTest(kCloseButtonAt), close);
  EXPECT_TRUE(background.on);
  EXPECT_TRUE(cards.on);
  EXPECT_EQ(cards.spared, nullptr);
}

// --- the win sequence ---

TEST_F(UIManagerTest, WinSequenceEndsInTheFeedbackOrTheWinPanel) {
  // Writes a small asset bundle to disk, a manifest and one template, so the banner is loaded
  // through the real asset code.
  const std::filesystem::path folder = h.temp() / "assets";
  std::filesystem::create_directories(folder / "Bundle" / "winani");
  std::ofstream(folder / "Bundle" / "winani" / "manifest.json")
      << R"({"assets":[{"name":"winAni","type":"template","file":"winAni.json"}]})";
  std::ofstream(folder / "Bundle" / "winani" / "winAni.json")
      << R"({"name":"winAni","children":[{"name":"Banner","data":{"showTime":0.1,"holdTime":0.2}}]})";
  eng::Assets assets(folder, nullptr);

  struct Case {
    const char* name;
    bool banner;
    int feedback;  // -1: no feedback prompt; 0/1 its answer
    bool adOnScreen;
    T expected;
  };
  // The row without a banner stays last: the manager built for it outlives the local assets
  // object, and it is given no pointer to it.
  const Case cases[] = {
      {"no feedback prompt: win panel", true, -1, false, T::win},
      {"feedback declines: win panel", true, 0, false, T::win},
      {"feedback asks: feedback panel", true, 1, false, T::feedback},
      {"waits for the ad to go", true, -1, true, T::win},
      {"without a banner straight on", false, -1, false, T::win},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Build(c.banner ? &assets : nullptr);
    UseProbes();
    // Set after UseProbes so that it replaces the plain feedback probe; -1 leaves that probe in
    // place.
    if (c.feedback >= 0)
      ui->SetPanelCreator(T::feedback, [this, answer = c.feedback == 1](eng::Node& n) {
        return n.AddComponent<FeedbackProbe>(answer, events);
      });
    ads.adOnScreen = c.adOnScreen;
    ui->Open(T::settings);
    ui->Open(T::statistics);
    events.clear();

    ui->WinAni();
    // With a banner the two open panels are gone as soon as WinAni returns. Without one the next
    // panel may already be open, so the check is waived.
    EXPECT_TRUE(ui->OpenPanels().empty() || !c.banner);
    if (c.banner) {
      ASSERT_NE(ui->Go_winAni(), nullptr);
      EXPECT_TRUE(ui->Go_winAni()->active_self());
      // The banner takes 0.1 s to show and holds for 0.2 s, so 0.35 s is just past its end.
      h.Seconds(0.35f);
      EXPECT_FALSE(ui->Go_winAni()->active_self());
    }
    EXPECT_EQ(std::count(events.begin(), events.end(), "interstitial"), 1);
    if (c.adOnScreen) {
      // The wait for the ad has no time limit within this second, and two frames after the ad goes
      // are enough for the panel to open.
      h.Seconds(1);
      EXPECT_TRUE(ui->OpenPanels().empty()) << "nothing opens over an ad";
      ads.adOnScreen = false;
      h.Frames(2);
    }
    EXPECT_EQ(ui->OpenPanels(), (std::vector<T>{c.expected}));
  }
  // The four banner rows take about 2.4 s (4 x 0.35 + 1), under the 5 s delay, so the archive is
  // still open here.
  EXPECT_TRUE(assets.IsOpen("winani"));
  h.Seconds(5.1f);
  EXPECT_FALSE(assets.IsOpen("winani")) << "the banner's archive is released after 5 s";
}

// --- messages ---

TEST_F(UIManagerTest, MessagesShowTwoSecondsInOneStrip) {
  eng::LogCapture log;
  // With no message template the text goes to the log instead of being lost.
  ui->ShowMessage("no strip yet");
  EXPECT_TRUE(log.Contains("no strip yet"));

  source.message = R"({"name":"Message","group":{},"children":[{"name":"Text","text":{"text":""}}]})";
  // The template is asked for again on the next message, so a strip can appear after an earlier
  // failure. Both messages must then share one node.
  ui->SetMessageCreator([](eng::Node& n) { return n.AddComponent<FakeStrip>(); });
  ui->ShowMessage("first");
  ui->ShowMessage("second");
  ASSERT_EQ(ui->LayerMessge()->ChildCount(), 1u);
  auto* strip = ui->LayerMessge()->Child(0)->GetComponent<FakeStrip>();
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(strip->shown, (Events{"first " + std::to_string(2.0f), "second " + std::to_string(2.0f)}));
}

}  // namespace
