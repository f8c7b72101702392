/*
 * Checks buttons, listener lists, toggle groups, scroll views and particle bursts by their visible
 * results: colours, positions, particle values and the order of notifications. Taps enter through
 * an input object that works on a node tree built for the test, while the toggle, scroll and
 * particle tests also call the components directly. Glides and particles are moved on by explicit
 * LateUpdate and Update calls with chosen time steps, so the expected numbers can be worked out by
 * hand. The fixtures keep plain pointers to nodes and components that live in the tree, so a
 * pointer is good only until its node is destroyed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/button.h"
#include "engine/canvas_group.h"
#include "engine/clock.h"
#include "engine/image.h"
#include "engine/listeners.h"
#include "engine/particles.h"
#include "engine/pointer.h"
#include "engine/scroll_view.h"
#include "engine/toggle.h"

namespace {
using eng::Node;
using eng::Vec2;
using eng::Vec3;

constexpr float kStep = 1.0f / 60.0f;

// A screen-sized root with pointer input, and hittable boxes on it.
class Screen {
 public:
  Screen() { root.set_size_delta({1000, 1000}); }
  // The returned node belongs to its parent and must not be deleted by the caller. The position is
  // the box's centre in these tests, so the default size at {0, 0} covers -50 to 50 on both axes.
  Node* Box(Node& parent, std::string name, Vec2 pos, Vec2 size = {100, 100}) {
    Node* n = parent.AddChild(std::move(name));
    n->set_anchored_position(pos);
    n->set_size_delta(size);
    n->AddComponent<eng::Image>();
    return n;
  }
  void Tap(Vec2 at) {
    input.PointerDown(at);
    input.PointerUp(at);
  }
  // Must stay declared before the input, which is constructed with a reference to it. Members are
  // destroyed in reverse order, so the input also goes first.
  Node root{"root"};
  eng::Input input{root};
};

TEST(ButtonTest, ClicksReachTheListenersInOrderOnlyWhileTheButtonReacts) {
  struct Case {
    const char* what;
    std::function<void(Node& outer, Node& inner, eng::Button& b)> block;
    bool fires;
  };
  const Case cases[] = {
      {"nothing in the way", [](Node&, Node&, eng::Button&) {}, true},
      {"button not interactable", [](Node&, Node&, eng::Button& b) { b.set_interactable(false); }, false},
      {"group on the button's node", [](Node&, Node& inner, eng::Button&) {
         inner.FindPath("B")->AddComponent<eng::CanvasGroup>()->set_interactable(false); }, false},
      {"group on the parent", [](Node&, Node& inner, eng::Button&) {
         inner.AddComponent<eng::CanvasGroup>()->set_interactable(false); }, false},
      {"group two levels up", [](Node& outer, Node&, eng::Button&) {
         outer.AddComponent<eng::CanvasGroup>()->set_interactable(false); }, false},
      {"interactable groups above", [](Node& outer, Node& inner, eng::Button&) {
         outer.AddComponent<eng::CanvasGroup>();
         // A new group does not block clicks, and neither does a faded one: only the interactable
         // flag counts, not the alpha.
         inner.AddComponent<eng::CanvasGroup>()->set_alpha(0.4f); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh tree for each case keeps the groups and flags set by one case from reaching the
    // next.
    Screen s;
    Node* outer = s.root.AddChild("Panel");
    Node* inner = outer->AddChild("Bar");
    auto* button = s.Box(*inner, "B", {0, 0})->AddComponent<eng::Button>();
    std::vector<int> calls;
    button->OnClick().Add([&] { calls.push_back(1); });
    button->OnClick().Add([&] { calls.push_back(2); });
    // Runs after the button is in place, because one case looks up the node "B" by path and
    // another changes the button itself.
    c.block(*outer, *inner, *button);

    s.Tap({10, 10});
    const std::vector<int> expected = c.fires ? std::vector<int>{1, 2} : std::vector<int>{};
    EXPECT_EQ(calls, expected);
    calls.clear();
    // A click made from code obeys the same blocks as a tap, so the same list is expected again.
    // The record is cleared first, or the tap's entries would be counted twice.
    button->Click();
    EXPECT_EQ(calls, expected);
  }
}

TEST(ButtonTest, PressDarkensTheTargetUntilRelease) {
  Screen s;
  Node* node = s.Box(s.root, "B", {0, 0});
  auto* button = node->AddComponent<eng::Button>();
  auto* image = node->GetComponent<eng::Image>();
  image->set_color({1, 0.5f, 0.25f, 0.5f});
  // Pressing multiplies red, green and blue by 0.8 and leaves alpha alone: 1, 0.5, 0.25 become
  // 0.8, 0.4, 0.2, and alpha stays 0.5.
  const eng::Color pressed{0.8f, 0.4f, 0.2f, 0.5f};

  s.input.PointerDown({0, 0});
  EXPECT_TRUE(button->pressed());
  EXPECT_EQ(image->color(), pressed);
  s.input.PointerUp({0, 0});
  EXPECT_FALSE(button->pressed());
  EXPECT_EQ(image->color(), (eng::Color{1, 0.5f, 0.25f, 0.5f}));

  // A colour set while pressed (the game greying the button) is not undone by the release.
  s.input.PointerDown({0, 0});
  image->set_color(eng::Color::Gray());
  s.input.PointerUp({0, 0});
  EXPECT_EQ(image->color(), eng::Color::Gray());

  // A button that does not react shows no press.
  button->set_interactable(false);
  s.input.PointerDown({0, 0});
  EXPECT_EQ(image->color(), eng::Color::Gray());
  s.input.PointerUp({0, 0});

  // An explicit target elsewhere is the one tinted.
  button->set_interactable(true);
  auto* other = s.Box(s.root, "Icon", {300, 0})->GetComponent<eng::Image>();
  button->set_target(other);
  s.input.PointerDown({0, 0});
  // The icon was never given a colour, so it starts white and 1 x 0.8 gives 0.8 in each channel.
  // The button's own image must stay grey meanwhile.
  EXPECT_EQ(other->color(), (eng::Color{0.8f, 0.8f, 0.8f, 1}));
  EXPECT_EQ(image->color(), eng::Color::Gray());
  s.input.PointerUp({0, 0});
  EXPECT_EQ(other->color(), eng::Color::White());
}

TEST(ListenersTest, ChangesDuringACallAreSafe) {
  std::vector<std::string> calls;
  auto list = std::make_unique<eng::Listeners<int>>();
  // Declared ahead of the first listener, which captures it by reference. The real id is filled in
  // below, before Invoke runs, so the listener removes the right entry.
  eng::Listeners<int>::Id second = 0;
  list->Add([&](int v) {
    calls.push_back("first " + std::to_string(v));
    list->Remove(second);
    list->Add([&](int w) { calls.push_back("late " + std::to_string(w)); });
  });
  second = list->Add([&](int) { calls.push_back("second"); });
  list->Invoke(1);
  EXPECT_EQ(calls, std::vector<std::string>{"first 1"}) << "removed: skipped; added: waits for the next call";
  calls.clear();
  // Drops the first listener and the late one it added, so that only the two listeners below take
  // part in the next call.
  list->Clear();

  // A listener that destroys the list ends the call; the others are not reached.
  list->Add([&](int) {
    calls.push_back("destroyer");
    // Kept as the last statement, since the listener is stored in the list it destroys and its
    // captures should not be used afterwards. Invoke in turn has to stop without reading the list
    // again.
    list.reset();
  });
  list->Add([&](int) { calls.push_back("after"); });
  list->Invoke(2);
  EXPECT_EQ(calls, std::vector<std::string>{"destroyer"});
  EXPECT_EQ(list, nullptr);
}

// Three switches in a group, with every notification recorded as "name:value".
class ToggleGroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Node* holder = s_.root.AddChild("Difficulty");
    group_ = holder->AddComponent<eng::ToggleGroup>();
    const char* names[] = {"left", "middle", "right"};
    for (int i = 0; i < 3; ++i) {
      // The centres lie at x -300, 0 and 300, and each box is 100 wide, so a tap at one centre
      // hits one switch only. Tap(int) repeats this formula and must change with it.
      Node* n = s_.Box(*holder, names[i], {-300.0f + 300 * i, 0});
      Node* check = n->AddChild("Check");
      auto* t = n->AddComponent<eng::Toggle>();
      t->set_graphic(check);
      // Only the left switch starts on. The state is set silently and the listener is added last,
      // so every test begins with an empty event record.
      t->SetIsOnWithoutNotify(i == 0);
      t->set_group(group_);
      // The name is copied into the listener because the names array is gone once SetUp returns.
      t->OnValueChanged().Add([this, name = std::string(names[i])](bool on) { events_.push_back(name + (on ? ":1" : ":0")); });
      toggles_.push_back(t);
    }
  }
  // Gives the states in creation order, and on the way checks that each switch's graphic is shown
  // exactly when the switch is on. It reads every stored pointer, so it must not be called after a
  // switch has been destroyed.
  std::vector<bool> States() const {
    std::vector<bool> on;
    for (auto* t : toggles_) {
      on.push_back(t->is_on());
      EXPECT_EQ(t->graphic()->active_self(), t->is_on()) << t->node().name();
    }
    return on;
  }
  void Tap(int i) { s_.Tap({-300.0f + 300 * i, 0}); }

  Screen s_;
  eng::ToggleGroup* group_ = nullptr;
  std::vector<eng::Toggle*> toggles_;
  std::vector<std::string> events_;
};

TEST_F(ToggleGroupTest, AtMostOneIsOn) {
  Tap(1);
  EXPECT_EQ(States(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(events_, (std::vector<std::string>{"left:0", "middle:1"})) << "the others go off before the new one reports";
  events_.clear();

  Tap(1);
  EXPECT_EQ(States(), (std::vector<bool>{false, true, false})) << "the only switch on cannot be clicked off";
  // The refusal holds for code as well as for clicks: while the group does not allow switching
  // off, the last switch on stays on.
  toggles_[1]->set_is_on(false);
  EXPECT_EQ(States(), (std::vector<bool>{false, true, false}));
  toggles_[1]->set_is_on(true);
  EXPECT_TRUE(events_.empty()) << "no change, no notification";

  toggles_[2]->set_is_on(true);
  EXPECT_EQ(States(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(events_, (std::vector<std::string>{"middle:0", "right:1"}));
  events_.clear();

  // The group rule applies to a silent change too: the right switch goes off, and neither that nor
  // the left one coming on is reported.
  toggles_[0]->SetIsOnWithoutNotify(true);
  EXPECT_EQ(States(), (std::vector<bool>{true, false, false}));
  EXPECT_TRUE(events_.empty());
}

TEST_F(ToggleGroupTest, SwitchingOffWhenTheGroupAllowsIt) {
  group_->set_allow_switch_off(true);
  Tap(0);
  EXPECT_EQ(States(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(events_, std::vector<std::string>{"left:0"});
  events_.clear();

  group_->set_allow_switch_off(false);
  // With no switch on and switching off no longer allowed, this turns the first switch on and
  // notifies, which is the "left:1" expected below.
  group_->EnsureValidState();
  EXPECT_EQ(States(), (std::vector<bool>{true, false, false}));
  // Clears the group even though switching off is not allowed, unlike set_is_on(false) on a single
  // switch, and still notifies.
  group_->SetAllTogglesOff();
  EXPECT_EQ(States(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(events_, (std::vector<std::string>{"left:1", "left:0"}));
}

TEST_F(ToggleGroupTest, MembersThatLeaveOrDieNoLongerCount) {
  // Outside the group the right switch can come on without turning the left one off, so two are on
  // at once.
  toggles_[2]->set_group(nullptr);
  toggles_[2]->set_is_on(true);
  EXPECT_EQ(States(), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(group_->Toggles().size(), 2u);

  // The switch that is on goes away: the group does not point at it, and another may come on.
  Node* holder = s_.root.FindPath("Difficulty");
  // From here toggles_[0] points at a destroyed switch, so the rest of the test asks the group
  // instead of calling States().
  holder->DestroyChildNow(holder->FindPath("left"));
  ASSERT_EQ(group_->Toggles().size(), 1u);
  EXPECT_FALSE(group_->AnyTogglesOn());
  toggles_[1]->set_is_on(true);
  EXPECT_EQ(group_->FirstActiveToggle(), toggles_[1]);
}

TEST_F(ToggleGroupTest, ClicksAreIgnoredWhileAGroupAboveIsNotInteractable) {
  auto* cg = s_.root.FindPath("Difficulty")->AddComponent<eng::CanvasGroup>();
  cg->set_interactable(false);
  Tap(2);
  EXPECT_EQ(States(), (std::vector<bool>{true, false, false}));
  EXPECT_TRUE(events_.empty());
  // The game still sets switches while the panel is not interactable.
  toggles_[2]->set_is_on(true);
  EXPECT_EQ(States(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(events_, (std::vector<std::string>{"left:0", "right:1"}));
}

// A 200 x 300 viewport over a 1000-high list whose top starts at the viewport's top (y 150).
class ScrollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Node* scroll = s_.Box(s_.root, "Scroll", {0, 0}, {200, 300});
    view_ = eng::ScrollView::AddTo(*scroll);
    Node* viewport = scroll->AddChild("Viewport");
    viewport->set_size_delta({200, 300});
    content_ = viewport->AddChild("Content");
    // With the pivot on the top edge, the content's y is the y of its top. It starts at 150, half
    // the viewport's height, and can rise by 1000 - 300 = 700, to 850.
    content_->set_pivot({0.5f, 1});
    content_->set_size_delta({200, 1000});
    content_->set_anchored_position(Vec2{0, 150});
    view_->set_content(content_);
  }
  float Y() const { return content_->local_position().y; }
  // Calls the drag handlers directly, without the input object. Each frame moves by dy, so the
  // total is dy x frames; the position stays the same in every event and only the delta adds up.
  void DragBy(float dy, int frames) {
    view_->BeginDrag({});
    for (int i = 0; i < frames; ++i) {
      eng::PointerEvent e;
      e.position = {0, dy};
      e.delta = {0, dy};
      view_->Drag(e);
      view_->LateUpdate(kStep);
    }
    view_->EndDrag({});
  }

  Screen s_;
  eng::ScrollView* view_ = nullptr;
  Node* content_ = nullptr;
};

TEST_F(ScrollTest, DragsAreHeldWithinTheContent) {
  EXPECT_FLOAT_EQ(view_->vertical_normalized_position(), 1);
  EXPECT_NE(content_->parent()->GetComponent<eng::RectMask>(), nullptr);
  // With no glide, each expected position follows from the drags alone.
  view_->inertia = false;
  DragBy(-40, 1);
  EXPECT_FLOAT_EQ(Y(), 150) << "the top of the list cannot be pulled down";
  DragBy(100, 3);
  EXPECT_FLOAT_EQ(Y(), 450);
  // The value is 1 at the top and 0 at the bottom: at y 450 the list has moved 300 of 700, leaving
  // 4/7.
  EXPECT_FLOAT_EQ(view_->vertical_normalized_position(), 4.0f / 7.0f);
  DragBy(2000, 1);
  EXPECT_FLOAT_EQ(Y(), 850) << "nor the bottom pushed up past the viewport's bottom";
  EXPECT_FLOAT_EQ(view_->vertical_normalized_position(), 0);
  view_->set_vertical_normalized_position(0.5f);
  EXPECT_FLOAT_EQ(Y(), 500);

  view_->set_enabled(false);
  DragBy(100, 1);
  EXPECT_FLOAT_EQ(Y(), 500) << "a disabled view ignores drags";
}

TEST_F(ScrollTest, AThrowGlidesOnAndComesToRestInBounds) {
  DragBy(10, 6);
  const float released = Y();
  EXPECT_FLOAT_EQ(released, 210);
  EXPECT_GT(view_->velocity(), 0);
  float last = released;
  int frames = 0;
  // The frame limit keeps the test from hanging if the speed never reaches exactly zero.
  while (view_->velocity() != 0 && frames < 10000) {
    view_->LateUpdate(kStep);
    EXPECT_GE(Y(), last);
    last = Y();
    ++frames;
  }
  EXPECT_EQ(view_->velocity(), 0) << "the glide ends";
  EXPECT_GT(Y(), released + 10);
  EXPECT_LT(Y(), 850);

  // A hard throw stops at the bottom edge exactly.
  DragBy(300, 2);
  // The list was above 220 before this throw of 600, so it is released at most 30 short of the
  // edge. Ten seconds of frames give the glide time to reach 850, where it must stop without
  // overshooting.
  for (int i = 0; i < 600; ++i) view_->LateUpdate(kStep);
  EXPECT_FLOAT_EQ(Y(), 850);
  EXPECT_EQ(view_->velocity(), 0);
}

TEST_F(ScrollTest, ShortContentStaysAtTheTop) {
  // The content is now shorter than the 300-high viewport, so there is no distance to scroll. The
  // normalized position must still be a plain 1 rather than the result of dividing by that range.
  content_->set_size_delta({200, 100});
  DragBy(50, 3);
  for (int i = 0; i < 60; ++i) view_->LateUpdate(kStep);
  EXPECT_FLOAT_EQ(Y(), 150);
  EXPECT_FLOAT_EQ(view_->vertical_normalized_position(), 1);
}

TEST_F(ScrollTest, DraggingAcrossAButtonScrollsTheListInsteadOfClicking) {
  Node* item = s_.Box(*content_, "Item", {0, -100}, {200, 80});
  item->set_anchors({0.5f, 1}, {0.5f, 1});  // 100 below the list's top: y 50 on screen
  auto* button = item->AddComponent<eng::Button>();
  int clicks = 0;
  button->OnClick().Add([&] { ++clicks; });

  s_.input.PointerDown({0, 50});
  EXPECT_TRUE(button->pressed());
  // The moves add up to 100, and the list follows the whole way from the point of the press, from
  // 150 to 250.
  for (float y : {70.f, 100.f, 150.f}) s_.input.PointerMove({0, y});
  EXPECT_FALSE(button->pressed()) << "a drag lifts the press";
  EXPECT_TRUE(view_->dragging());
  // The item has moved along with the pointer and is under it again at y 150, so the release lands
  // on the pressed button. It must still not count as a click.
  s_.input.PointerUp({0, 150});
  EXPECT_FALSE(view_->dragging());
  EXPECT_FLOAT_EQ(Y(), 250);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(item->GetComponent<eng::Image>()->color(), eng::Color::White());

  // A plain tap on the item, now 100 higher, is a click.
  s_.Tap({0, 150});
  EXPECT_EQ(clicks, 1);
}

// A burst straight up with fixed speed and lifetime, so every value follows from the settings.
eng::ParticleSettings Fountain() {
  eng::ParticleSettings s;
  s.count = 4;
  // Equal minimum and maximum leave nothing to chance, so the seed does not affect the expected
  // values.
  s.lifetime_min = s.lifetime_max = 1;
  s.speed_min = s.speed_max = 100;
  s.direction = 90;
  s.spread = 0;
  s.gravity = -100;
  s.start_scale = 1;
  s.end_scale = 0;
  s.fade = true;
  return s;
}

TEST(ParticleBurstTest, ParticlesFlyFallShrinkFadeAndDie) {
  Node node("Fx");
  eng::Random random(3);
  auto* burst = node.AddComponent<eng::ParticleBurst>(Fountain(), random);
  EXPECT_FALSE(burst->alive());
  burst->Play();
  ASSERT_EQ(burst->particles().size(), 4u);
  // Gravity is applied before the move: the speed drops from 100 to 50, then 50 x 0.5 gives 25.
  // Moving first would give 50. Half the lifetime has passed, so scale and alpha are both 0.5.
  burst->Update(0.5f);
  for (const eng::Particle& p : burst->particles()) {
    EXPECT_NEAR(p.position.x, 0, 1e-4);
    EXPECT_FLOAT_EQ(p.position.y, 25);  // the speed after 0.5 s of gravity (50) for 0.5 s
    EXPECT_FLOAT_EQ(p.velocity.y, 50);
    EXPECT_FLOAT_EQ(p.scale, 0.5f);
    EXPECT_FLOAT_EQ(p.alpha, 0.5f);
  }
  burst->Play();
  EXPECT_EQ(burst->particles().size(), 8u) << "a second burst joins the first";
  // The first four reach an age of exactly 1, equal to their lifetime, and are removed. The second
  // four are at 0.5 and stay.
  burst->Update(0.5f);
  EXPECT_EQ(burst->particles().size(), 4u) << "the first four have lived their second";
  burst->Clear();
  EXPECT_FALSE(burst->alive());
}

// Flattens six values per particle in list order, so two bursts are equal only if every value
// matches exactly and in the same order.
std::vector<float> Snapshot(const eng::ParticleBurst& b) {
  std::vector<float> v;
  for (const auto& p : b.particles())
    v.insert(v.end(), {p.position.x, p.position.y, p.rotation, p.scale, p.alpha, p.lifetime});
  return v;
}

TEST(ParticleBurstTest, TheSameSeedGivesTheSameBurst) {
  eng::ParticleSettings s;
  s.count = 10;
  s.lifetime_min = 0.5f;
  s.lifetime_max = 1.5f;
  s.spin_min = -90;
  s.spin_max = 90;
  s.radius = 5;
  s.gravity = -400;
  auto run = [&](eng::ParticleBurst& b) {
    b.Play();
    // Twenty steps make a third of a second, less than the shortest lifetime of 0.5, so no
    // particle dies and the snapshot holds 10 x 6 = 60 values.
    for (int i = 0; i < 20; ++i) b.Update(kStep);
    return Snapshot(b);
  };
  Node a("A"), b("B"), c("C"), g("G");
  // Two generators with the same seed are needed because drawing moves a generator on: a second
  // burst from r1 would continue its sequence instead of repeating it.
  eng::Random r1(11), r2(11), r3(12);
  const auto first = run(*a.AddComponent<eng::ParticleBurst>(s, r1));
  EXPECT_EQ(first.size(), 60u);
  EXPECT_EQ(run(*b.AddComponent<eng::ParticleBurst>(s, r2)), first);
  EXPECT_NE(run(*c.AddComponent<eng::ParticleBurst>(s, r3)), first);
  // Without a generator of its own a burst draws from the global one.
  eng::Random::Global().Seed(11);
  EXPECT_EQ(run(*g.AddComponent<eng::ParticleBurst>(s)), first);

  for (const auto& p : a.GetComponent<eng::ParticleBurst>()->particles()) {
    EXPECT_GE(p.lifetime, 0.5f);
    EXPECT_LE(p.lifetime, 1.5f);
  }
}

}  // namespace
