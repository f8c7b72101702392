/*
 * Checks the scene tree: how anchors, pivots and sizes become positions, how reparenting changes
 * order and lookup, when destroyed nodes really go, and how an update pass copes with a tree that
 * changes under it. The tests build a small Scene of their own and work through the node pointers
 * AddChild returns. For the pass, behaviours append to one shared log, so calls and their order
 * are compared as a list of strings.
 */
#include <gtest/gtest.h>

#include "engine/node.h"
#include "engine/scene.h"

using eng::Node;
using eng::Vec2;
using eng::Vec3;

namespace {

struct Counter : eng::Behaviour {
  std::vector<std::string>* log = nullptr;
  std::string tag;
  std::function<void()> on_update;
  void Start() override { log->push_back(tag + ":start"); }
  void Update(float) override {
    log->push_back(tag + ":update");
    if (on_update) on_update();
  }
};

}  // namespace

TEST(SceneGraph, AnchorsPivotsAndWorldPositions) {
  eng::Scene scene({1000, 2000});
  Node* panel = scene.root().AddChild("Panel");
  panel->set_size({400, 300});
  panel->set_local_position({100, 50});
  Node* corner = panel->AddChild("Corner");
  corner->set_anchors({1, 1}, {1, 1});  // top-right of the panel
  corner->set_pivot({1, 1});
  corner->set_size({10, 10});
  // The panel's middle is its origin, so its top-right lies at 400/2 = 200 and 300/2 = 150. The
  // corner's own pivot sits on that anchor, so its 10x10 size plays no part. In the world that is
  // 100 + 200 and 50 + 150.
  EXPECT_EQ(corner->local_position(), (Vec3{200, 150, 0}));
  EXPECT_EQ(corner->WorldPosition(), (Vec3{300, 200, 0}));

  Node* stretch = panel->AddChild("Stretch");
  stretch->set_anchors({0, 0}, {1, 1});
  stretch->set_size_delta({-20, -20});
  EXPECT_EQ(stretch->size(), (Vec2{380, 280}));
  panel->set_size({500, 300});
  EXPECT_EQ(stretch->size(), (Vec2{480, 280}));

  corner->SetParent(&scene.root(), true);
  // The panel is now 500 wide, so the corner had moved to 100 + 250 = 350 before it changed
  // parents.
  EXPECT_EQ(corner->WorldPosition(), (Vec3{350, 200, 0}));
}

TEST(SceneGraph, ReparentSiblingOrderAndFind) {
  eng::Scene scene({100, 100});
  Node* a = scene.root().AddChild("A");
  Node* b = scene.root().AddChild("B");
  Node* c = a->AddChild("C");
  EXPECT_EQ(scene.root().Find("C"), c);
  EXPECT_EQ(scene.root().FindPath("A/C"), c);
  EXPECT_EQ(scene.root().FindPath("B/C"), nullptr);
  c->SetParent(b);
  EXPECT_EQ(c->parent(), b);
  EXPECT_EQ(a->ChildCount(), 0u);
  a->SetAsLastSibling();
  EXPECT_EQ(scene.root().Child(1), a);
  b->SetParent(c);  // a cycle is refused
  EXPECT_EQ(b->parent(), &scene.root());
}

TEST(SceneGraph, HandlesGoStaleAndDestructionIsDeferred) {
  eng::Scene scene({100, 100});
  Node* a = scene.root().AddChild("A");
  Node* child = a->AddChild("Child");
  eng::Handle<Node> ha(a), hc(child);
  const auto rev = scene.revision();
  a->Destroy();
  // Destroy deactivates at once, but handles stay alive until the flush.
  EXPECT_TRUE(ha.Alive());
  EXPECT_FALSE(a->ActiveInHierarchy());
  EXPECT_GT(scene.revision(), rev);
  scene.FlushDestroyed();
  EXPECT_FALSE(ha.Alive());
  EXPECT_FALSE(hc.Alive());
  EXPECT_EQ(scene.root().ChildCount(), 0u);
}

TEST(SceneGraph, PassesRunInTreeOrderAndSurviveChangesDuringThePass) {
  eng::Scene scene({100, 100});
  std::vector<std::string> log;
  auto* first = scene.root().AddChild("First")->AddComponent<Counter>();
  first->log = &log;
  first->tag = "1";
  Node* second = scene.root().AddChild("Second");
  auto* s = second->AddComponent<Counter>();
  s->log = &log;
  s->tag = "2";
  Node* inactive = scene.root().AddChild("Off");
  auto* off = inactive->AddComponent<Counter>();
  off->log = &log;
  off->tag = "off";
  inactive->SetActive(false);
  // The first behaviour destroys the second's node at once during the pass.
  first->on_update = [&] {
    scene.root().DestroyChildNow(second);
    first->on_update = nullptr;
  };
  scene.RunUpdate(0.016f);
  // Neither "2" nor "off" ever starts.
  EXPECT_EQ(log, (std::vector<std::string>{"1:start", "1:update"}));
  scene.RunUpdate(0.016f);
  EXPECT_EQ(log.back(), "1:update");
  EXPECT_EQ(log.size(), 3u);
}
