/*
 * Sends presses, moves and releases into a small scene and checks which node's handler hears them,
 * in what order and with what position. The fixture hangs image boxes under the scene root,
 * Recorder turns handler callbacks into texts such as "Card:down", and the tests compare those
 * texts with the expected sequence. Scene positions have their origin in the middle of the 400 x
 * 400 area.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/pointer.h"
#include "engine/scene.h"

using eng::Node;
using eng::Vec2;

namespace {

struct Recorder {
  std::vector<std::string> events;
  // The callbacks keep this recorder's address, so it must stay in place while events are sent.
  // The node's name is copied into them.
  eng::PointerHandler* Attach(Node* n) {
    auto* h = n->AddComponent<eng::PointerHandler>();
    const std::string name = n->name();
    h->on_down = [this, name](const eng::PointerEvent&) { events.push_back(name + ":down"); };
    h->on_drag = [this, name](const eng::PointerEvent&) { events.push_back(name + ":drag"); };
    h->on_up = [this, name](const eng::PointerEvent&) { events.push_back(name + ":up"); };
    h->on_click = [this, name](const eng::PointerEvent&) { events.push_back(name + ":click"); };
    return h;
  }
};

class PointerTest : public ::testing::Test {
 protected:
  eng::Scene scene{{400, 400}};
  // Built from the scene's root, so `scene` has to be declared first.
  eng::Input input{scene.root()};
  Recorder rec;
  Node* Box(Node& parent, const char* name, Vec2 pos) {
    Node* n = parent.AddChild(name);
    n->set_size({100, 100});
    n->set_local_position({pos.x, pos.y});
    n->AddComponent<eng::Image>();
    return n;
  }
};

}  // namespace

TEST_F(PointerTest, TopmostCatcherGetsTheEventAndSwitchesRouteAroundIt) {
  Node* below = Box(scene.root(), "Below", {0, 0});
  Node* above = Box(scene.root(), "Above", {20, 0});
  rec.Attach(below);
  rec.Attach(above);
  // The cases share one scene and run in order, with each setup starting from what the last one
  // left: the third turns hit-testing back on before it tries the group, and the fourth undoes the
  // group before it deactivates the node.
  struct Case {
    const char* what;
    std::function<void()> setup;
    std::string expected;
  } cases[] = {
      {"topmost wins", [] {}, "Above:down"},
      {"hit-testing off", [&] { above->GetComponent<eng::Image>()->set_raycast_target(false); }, "Below:down"},
      {"group blocks none", [&] {
         above->GetComponent<eng::Image>()->set_raycast_target(true);
         above->AddComponent<eng::CanvasGroup>()->set_blocks_raycasts(false);
       }, "Below:down"},
      {"inactive", [&] { above->GetComponent<eng::CanvasGroup>()->set_blocks_raycasts(true); above->SetActive(false); },
       "Below:down"},
  };
  for (auto& c : cases) {
    rec.events.clear();
    c.setup();
    // The boxes are 100 wide and 20 apart, and this point lies on both.
    input.PointerDown({10, 0});
    input.Cancel();
    ASSERT_FALSE(rec.events.empty()) << c.what;
    // Cancel sends an up event of its own, so the first event is the one that tells who got the
    // press.
    EXPECT_EQ(rec.events.front(), c.expected) << c.what;
  }
}

TEST_F(PointerTest, EventsBubbleToTheNearestHandlerAndMissesGoNowhere) {
  Node* card = Box(scene.root(), "Card", {0, 0});
  rec.Attach(card);
  Node* pip = Box(*card, "Pip", {0, 0});
  // Pip has an image to hit but no handler, so the press on it climbs to Card.
  pip->set_size({20, 20});
  input.PointerDown({0, 0});
  input.PointerUp({0, 0});
  EXPECT_EQ(rec.events, (std::vector<std::string>{"Card:down", "Card:up", "Card:click"}));
  rec.events.clear();
  input.PointerDown({180, 180});
  input.PointerUp({180, 180});
  EXPECT_TRUE(rec.events.empty());
  // The press counts for this frame although it hit nothing and has been released; BeginFrame
  // clears it.
  EXPECT_TRUE(input.PrimaryDownThisFrame());
  input.BeginFrame();
  EXPECT_FALSE(input.PrimaryDownThisFrame());
}

TEST_F(PointerTest, ClickVersusDrag) {
  Node* card = Box(scene.root(), "Card", {0, 0});
  rec.Attach(card);
  // A small wobble is still a click; a real drag is not, and drag events keep going to the
  // pressed card even when the pointer leaves it.
  input.PointerDown({0, 0});
  input.PointerMove({3, 2});
  input.PointerUp({3, 2});
  EXPECT_EQ(rec.events, (std::vector<std::string>{"Card:down", "Card:drag", "Card:up", "Card:click"}));
  rec.events.clear();
  input.PointerDown({0, 0});
  input.PointerMove({150, 0});
  input.PointerUp({150, 0});
  EXPECT_EQ(rec.events, (std::vector<std::string>{"Card:down", "Card:drag", "Card:up"}));
  rec.events.clear();
  input.PointerDown({0, 0});
  input.PointerMove({0, 30});
  input.Cancel();  // the app went to the background mid-drag
  EXPECT_EQ(rec.events, (std::vector<std::string>{"Card:down", "Card:drag", "Card:up"}));
}

// A device or a script may report a point far beyond the window, or not a number at all: the
// held card follows it only to the screen's edge (here 400 x 400, centred on the origin).
TEST_F(PointerTest, PositionsOffTheScreenAreTakenAtItsEdge) {
  Node* card = Box(scene.root(), "Card", {0, 0});
  std::vector<eng::PointerEvent> drags;
  card->AddComponent<eng::PointerHandler>()->on_drag = [&](const eng::PointerEvent& e) { drags.push_back(e); };
  const struct {
    // The same point goes in as scene and as screen position, and each is limited to its own
    // range: -200 to 200 in the scene, 0 to 400 on the screen. So y = -80 stays -80 in the scene
    // but becomes 0 on the screen.
    Vec2 to, scene, screen;
  } cases[] = {
      {{1e20f, -1e30f}, {200, -200}, {400, 0}},
      {{-INFINITY, INFINITY}, {-200, 200}, {0, 400}},
      {{NAN, 150}, {0, 150}, {200, 150}},
      {{120, -80}, {120, -80}, {120, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.to.x << "," << c.to.y);
    drags.clear();
    input.PointerDown({0, 0}, {200, 200});
    input.PointerMove(c.to, c.to);
    ASSERT_EQ(drags.size(), 1u);
    EXPECT_EQ(drags[0].position, c.scene);
    // The press was at the scene's origin, so the step from it equals the position reached.
    EXPECT_EQ(drags[0].delta, c.scene);
    EXPECT_EQ(drags[0].screen, c.screen);
    EXPECT_EQ(input.position(), c.scene);
    input.PointerUp(c.to, c.to);
  }
}
