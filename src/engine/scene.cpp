/*
 * Runs the per-frame callbacks of a node tree and carries out the node destruction queued during
 * them. Each pass first collects handles to the behaviours on active nodes, parents before
 * children, and resolves every handle again just before its call, because an earlier callback may
 * have destroyed or deactivated the target.
 */
#include "engine/scene.h"

namespace eng {
namespace {
Scene* g_active = nullptr;
}

Scene::Scene(Vec2 screenSize) : root_(std::make_unique<Node>("Canvas")) {
  root_->scene_ = this;
  root_->set_size_delta(screenSize);
}

Scene::~Scene() {
  // Cleared before the tree goes, so that code running while nodes are torn down cannot fetch this
  // scene through Active.
  if (g_active == this) g_active = nullptr;
  root_.reset();
}

Scene* Scene::Active() { return g_active; }
void Scene::SetActive(Scene* scene) { g_active = scene; }

void Scene::SetScreenSize(Vec2 size) {
  root_->set_size_delta(size);
  Touch();
}

std::vector<Handle<Behaviour>> Scene::CollectBehaviours() {
  std::vector<Handle<Behaviour>> out;
  std::function<void(Node&)> walk = [&](Node& n) {
    if (!n.active_self() || n.destroyed()) return;
    for (const auto& c : n.components())
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) out.emplace_back(b);
    for (size_t i = 0; i < n.ChildCount(); ++i) walk(*n.Child(i));
  };
  walk(*root_);
  return out;
}

void Scene::RunUpdate(float dt) {
  for (auto& h : CollectBehaviours()) {
    Behaviour* b = h.Get();
    if (!b || !b->node().ActiveInHierarchy()) continue;
    if (!b->started_) {
      b->started_ = true;
      b->Start();
      // Start may destroy or deactivate its own behaviour, so the handle is resolved again before
      // b is used.
      if (!h.Get() || !b->node().ActiveInHierarchy()) continue;
    }
    b->Update(dt);
  }
}

void Scene::RunLateUpdate(float dt) {
  // A behaviour added since the last RunUpdate has not had Start yet and is passed over.
  for (auto& h : CollectBehaviours())
    if (Behaviour* b = h.Get(); b && b->started_ && b->node().ActiveInHierarchy()) b->LateUpdate(dt);
}

void Scene::RunFixedUpdate(float dt) {
  for (auto& h : CollectBehaviours())
    if (Behaviour* b = h.Get(); b && b->started_ && b->node().ActiveInHierarchy()) b->FixedUpdate(dt);
}

void Scene::BroadcastPause(bool paused) {
  for (auto& h : CollectBehaviours())
    if (Behaviour* b = h.Get()) b->OnApplicationPause(paused);
}

void Scene::BroadcastQuit() {
  for (auto& h : CollectBehaviours())
    if (Behaviour* b = h.Get()) b->OnApplicationQuit();
}

void Scene::QueueDestroy(Node* node) { doomed_.emplace_back(node); }

void Scene::FlushDestroyed() {
  // Moved out first: a node queued while others are being destroyed lands in doomed_ for the next
  // flush and leaves this loop's vector alone.
  auto doomed = std::move(doomed_);
  doomed_.clear();
  for (auto& h : doomed) {
    Node* n = h.Get();
    if (!n || !n->parent()) continue;
    n->parent()->DestroyChildNow(n);
  }
  if (!doomed.empty()) Touch();
}

}  // namespace eng
