#pragma once
// A scene: the root node (the screen's rectangle, pivot at its centre, y up), the per-frame
// passes over its behaviours, deferred destruction and the change counter the renderer reads.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/node.h"

namespace eng {

class Scene {
 public:
  explicit Scene(Vec2 screenSize);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Node& root() { return *root_; }
  const Node& root() const { return *root_; }
  Vec2 screen_size() const { return root_->size(); }
  void SetScreenSize(Vec2 size);

  // The scene that the running app shows, for services that create their own object on first
  // use; null when no scene runs.
  static Scene* Active();
  static void SetActive(Scene* scene);

  // The three per-frame passes over every active behaviour, in tree order. Behaviours added or
  // removed during a pass are safe: the pass walks a snapshot of handles.
  void RunUpdate(float dt);
  void RunLateUpdate(float dt);
  void RunFixedUpdate(float dt);
  void BroadcastPause(bool paused);
  void BroadcastQuit();

  // Destroys nodes marked with Node::Destroy. Called by the app at the end of each frame.
  void FlushDestroyed();
  void QueueDestroy(Node* node);

  // Incremented on every change that may alter the picture.
  uint64_t revision() const { return revision_; }
  void Touch() { ++revision_; }

 private:
  std::vector<Handle<Behaviour>> CollectBehaviours();
  std::unique_ptr<Node> root_;
  std::vector<Handle<Node>> doomed_;
  uint64_t revision_ = 0;
};

}  // namespace eng
