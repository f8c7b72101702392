#pragma once
// The scene graph: named nodes with a rectangle transform, ordered children (sibling order is
// drawing order), an active flag and components. A parent owns its children and a node owns its
// components; everything else refers to nodes through Handle<Node>.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/handle.h"
#include "engine/math.h"

namespace eng {

class Node;
class Scene;

// A piece of behaviour or appearance attached to one node. Owned by that node.
class Component : public Trackable {
 public:
  virtual ~Component() = default;
  Node& node() const { return *node_; }

 protected:
  // Called whenever something the renderer draws changes (tint, sprite, text).
  void MarkChanged() const;

 private:
  friend class Node;
  Node* node_ = nullptr;
};

// A component with per-frame passes, called by the scene in tree order while its node is active
// in the hierarchy. Start runs once, before the first Update.
class Behaviour : public Component {
 public:
  virtual void Start() {}
  virtual void Update(float /*dt*/) {}
  virtual void LateUpdate(float /*dt*/) {}
  virtual void FixedUpdate(float /*dt*/) {}
  // The app went to the background (true) or came back (false).
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class Scene;
  bool started_ = false;
};

class Node : public Trackable {
 public:
  explicit Node(std::string name = "Node");
  ~Node() override;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }

  // --- hierarchy ---
  Node* parent() const { return parent_; }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
  size_t ChildCount() const { return children_.size(); }
  Node* Child(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
  // Creates a child at the end of the children list and answers it.
  Node* AddChild(std::string name);
  Node* AddChild(std::unique_ptr<Node> child);
  // Moves this node under `parent` (last among its siblings). With keepWorld the node keeps its
  // place on screen; otherwise it keeps its local position.
  void SetParent(Node* parent, bool keepWorld = false);
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  // Depth-first search of the subtree (this node included) by name.
  Node* Find(std::string_view name);
  // Path of child names separated by '/', relative to this node.
  Node* FindPath(std::string_view path);
  void ForEach(const std::function<void(Node&)>& visit);
  Scene* scene() const;

  // Marks the node for destruction at the end of the frame; it is inactive from now on.
  void Destroy();
  bool destroyed() const { return destroyed_; }
  // Removes and destroys a child at once. Not to be called on a node whose callback is running.
  void DestroyChildNow(Node* child);

  // --- activity ---
  bool active_self() const { return active_; }
  bool ActiveInHierarchy() const;
  void SetActive(bool active);

  // --- rectangle transform (y up, units are screen pixels) ---
  // Position of the pivot relative to the anchor point in the parent's rectangle.
  Vec3 anchored_position() const { return anchored_; }
  void set_anchored_position(Vec3 p);
  void set_anchored_position(Vec2 p) { set_anchored_position(Vec3{p.x, p.y, anchored_.z}); }
  // Position of the pivot relative to the parent's pivot.
  Vec3 local_position() const;
  void set_local_position(Vec3 p);
  Vec2 size_delta() const { return size_delta_; }
  void set_size_delta(Vec2 s);
  // The rectangle's size after anchors are applied.
  Vec2 size() const;
  void set_size(Vec2 s);
  Vec2 pivot() const { return pivot_; }
  void set_pivot(Vec2 p);
  Vec2 anchor_min() const { return anchor_min_; }
  Vec2 anchor_max() const { return anchor_max_; }
  void set_anchors(Vec2 min, Vec2 max);
  Vec3 local_scale() const { return scale_; }
  void set_local_scale(Vec3 s);
  // Euler angles in degrees: x and y are drawn as foreshortening, z as an exact rotation.
  Vec3 local_euler() const { return euler_; }
  void set_local_euler(Vec3 e);

  // The node's local rectangle around its pivot.
  Rect LocalRect() const;
  // Local space to the parent's space.
  Affine LocalAffine() const;
  // Local space to scene space (the root's space).
  Affine LocalToWorld() const;
  Vec3 WorldPosition() const;
  void SetWorldPosition(Vec3 p);
  Vec2 WorldToLocal(Vec2 world) const { return LocalToWorld().Inverse().Apply(world); }

  // --- components ---
  template <typename T, typename... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
  }
  template <typename T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <typename T>
  T* GetComponentInChildren() {
    T* found = nullptr;
    ForEach([&](Node& n) {
      if (!found) found = n.GetComponent<T>();
    });
    return found;
  }
  template <typename T>
  T* GetComponentInParent() const {
    for (const Node* n = this; n; n = n->parent_)
      if (auto* t = n->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Tells the scene that what it draws may have changed.
  void MarkChanged() const;

 private:
  friend class Scene;
  void AttachComponent(std::unique_ptr<Component> c);
  std::unique_ptr<Node> Detach();
  Vec2 AnchorReference() const;

  std::string name_;
  Node* parent_ = nullptr;
  Scene* scene_ = nullptr;  // set on the root only
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool active_ = true;
  bool destroyed_ = false;

  Vec3 anchored_{};
  Vec2 size_delta_{100, 100};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 anchor_min_{0.5f, 0.5f};
  Vec2 anchor_max_{0.5f, 0.5f};
  Vec3 scale_{1, 1, 1};
  Vec3 euler_{};
};

}  // namespace eng
