/*
 * Keeps the tree of nodes and works out where each one lies. Ownership runs downward through
 * unique_ptr while parent_ points back up, and only the root knows its scene, so MarkChanged
 * climbs to the root to reach it. Positions and sizes are stored relative to the anchors and
 * derived anew at each call by recursing through the parents, with nothing cached. A transform
 * setter therefore only stores its value and reports the change.
 */
#include "engine/node.h"

#include <algorithm>

#include "engine/scene.h"

namespace eng {

void Component::MarkChanged() const {
  // node_ is null until AttachComponent sets it, so a change made in a component's constructor is
  // not reported.
  if (node_) node_->MarkChanged();
}

Node::Node(std::string name) : name_(std::move(name)) {}

Node::~Node() {
  // Children first, so their handles die before the parent's and none sees a half-torn parent.
  while (!children_.empty()) children_.pop_back();
  components_.clear();
}

Scene* Node::scene() const {
  const Node* n = this;
  while (n->parent_) n = n->parent_;
  return n->scene_;
}

void Node::MarkChanged() const {
  if (Scene* s = scene()) s->Touch();
}

Node* Node::AddChild(std::string name) { return AddChild(std::make_unique<Node>(std::move(name))); }

Node* Node::AddChild(std::unique_ptr<Node> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
  MarkChanged();
  return children_.back().get();
}

std::unique_ptr<Node> Node::Detach() {
  if (!parent_) return nullptr;
  auto& siblings = parent_->children_;
  auto it = std::find_if(siblings.begin(), siblings.end(), [this](const auto& c) { return c.get() == this; });
  if (it == siblings.end()) return nullptr;
  std::unique_ptr<Node> self = std::move(*it);
  siblings.erase(it);
  // Reported while parent_ is still set, since afterwards scene() could no longer climb to the
  // scene being left.
  MarkChanged();
  parent_ = nullptr;
  return self;
}

void Node::SetParent(Node* parent, bool keepWorld) {
  if (!parent || parent == this) return;
  for (Node* p = parent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // Taken before the move, because WorldPosition depends on the current parent. Only the position
  // is restored later; rotation and scale then follow the new parent.
  const Vec3 world = WorldPosition();
  if (parent_ == parent) {
    SetAsLastSibling();
  } else {
    auto self = Detach();
    if (!self) return;
    parent->AddChild(std::move(self));
  }
  if (keepWorld) SetWorldPosition(world);
  MarkChanged();
}

int Node::SiblingIndex() const {
  if (!parent_) return 0;
  const auto& s = parent_->children_;
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i].get() == this) return static_cast<int>(i);
  return 0;
}

void Node::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  const int from = SiblingIndex();
  const int to = std::clamp(index, 0, static_cast<int>(s.size()) - 1);
  if (from == to) return;
  auto self = std::move(s[from]);
  s.erase(s.begin() + from);
  // The index counts places after the removal: moving A in A B C D to 2 leaves B C D, then gives B
  // C A D.
  s.insert(s.begin() + to, std::move(self));
  MarkChanged();
}

void Node::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()) - 1);
}

void Node::SetAsFirstSibling() { SetSiblingIndex(0); }

Node* Node::Find(std::string_view name) {
  if (name_ == name) return this;
  for (auto& c : children_)
    if (Node* f = c->Find(name)) return f;
  return nullptr;
}

// An empty path answers this node, and a slash after the last name is ignored: "a/" finds the same
// child as "a". Each step takes the first child of that name and does not return to try a later
// namesake.
Node* Node::FindPath(std::string_view path) {
  Node* n = this;
  while (n && !path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    Node* next = nullptr;
    for (auto& c : n->children_)
      if (c->name_ == part) { next = c.get(); break; }
    n = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return n;
}

void Node::ForEach(const std::function<void(Node&)>& visit) {
  visit(*this);
  // Indexing with the size read afresh lets visit append children, which are then visited too; an
  // iterator could be invalidated.
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->ForEach(visit);
}

void Node::Destroy() {
  if (destroyed_) return;
  // The flag makes a second call return early, so the node is queued at most once.
  destroyed_ = true;
  MarkChanged();
  if (Scene* s = scene()) s->QueueDestroy(this);
}

void Node::DestroyChildNow(Node* child) {
  if (!child || child->parent_ != this) return;
  auto owned = child->Detach();
}

bool Node::ActiveInHierarchy() const {
  for (const Node* n = this; n; n = n->parent_)
    if (!n->active_ || n->destroyed_) return false;
  return true;
}

void Node::SetActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  MarkChanged();
}

void Node::set_anchored_position(Vec3 p) {
  if (anchored_ == p) return;
  anchored_ = p;
  MarkChanged();
}

Vec2 Node::AnchorReference() const {
  if (!parent_) return {};
  const Vec2 ps = parent_->size();
  const Vec2 pp = parent_->pivot_;
  // The anchor point inside the parent's rectangle, blended by this node's pivot when stretched.
  const Vec2 a{Lerp(anchor_min_.x, anchor_max_.x, pivot_.x), Lerp(anchor_min_.y, anchor_max_.y, pivot_.y)};
  // With a parent 200 wide, its pivot at 0.5 and the anchor at 1, x is (1 - 0.5) * 200 = 100: the
  // parent's right edge seen from its pivot.
  return {(a.x - pp.x) * ps.x, (a.y - pp.y) * ps.y};
}

Vec3 Node::local_position() const {
  const Vec2 ref = AnchorReference();
  return {anchored_.x + ref.x, anchored_.y + ref.y, anchored_.z};
}

void Node::set_local_position(Vec3 p) {
  const Vec2 ref = AnchorReference();
  set_anchored_position(Vec3{p.x - ref.x, p.y - ref.y, p.z});
}

void Node::set_size_delta(Vec2 s) {
  if (size_delta_ == s) return;
  size_delta_ = s;
  MarkChanged();
}

Vec2 Node::size() const {
  if (!parent_) return size_delta_;
  const Vec2 ps = parent_->size();
  // Anchors set apart make the size follow the parent: 0 to 1 across a width of 200 with a delta
  // of -20 gives 180. When they coincide, the delta is the size.
  return {ps.x * (anchor_max_.x - anchor_min_.x) + size_delta_.x, ps.y * (anchor_max_.y - anchor_min_.y) + size_delta_.y};
}

void Node::set_size(Vec2 s) {
  const Vec2 ps = parent_ ? parent_->size() : Vec2{};
  set_size_delta({s.x - ps.x * (anchor_max_.x - anchor_min_.x), s.y - ps.y * (anchor_max_.y - anchor_min_.y)});
}

void Node::set_pivot(Vec2 p) {
  if (pivot_ == p) return;
  pivot_ = p;
  MarkChanged();
}

void Node::set_anchors(Vec2 min, Vec2 max) {
  anchor_min_ = min;
  anchor_max_ = max;
  MarkChanged();
}

void Node::set_local_scale(Vec3 s) {
  if (scale_ == s) return;
  scale_ = s;
  MarkChanged();
}

void Node::set_local_euler(Vec3 e) {
  if (euler_ == e) return;
  euler_ = e;
  MarkChanged();
}

Rect Node::LocalRect() const {
  const Vec2 s = size();
  return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Affine Node::LocalAffine() const {
  const Vec3 p = local_position();
  // Rotation about x or y shows as foreshortening of the other axis.
  const float fx = std::cos(euler_.y * kDegToRad);
  const float fy = std::cos(euler_.x * kDegToRad);
  const float rz = euler_.z * kDegToRad;
  const float cz = std::cos(rz), sz = std::sin(rz);
  const float sx = scale_.x * fx, sy = scale_.y * fy;
  // Scale applies first, then the turn about z, then the shift. A y angle of 60 halves sx, and
  // just past 90 its cosine turns negative and mirrors the node.
  return {cz * sx, -sz * sy, p.x, sz * sx, cz * sy, p.y};
}

Affine Node::LocalToWorld() const {
  return parent_ ? parent_->LocalToWorld() * LocalAffine() : LocalAffine();
}

Vec3 Node::WorldPosition() const {
  const Vec3 p = local_position();
  if (!parent_) return p;
  const Vec2 w = parent_->LocalToWorld().Apply({p.x, p.y});
  return {w.x, w.y, p.z};
}

void Node::SetWorldPosition(Vec3 p) {
  if (!parent_) { set_local_position(p); return; }
  // If the parent is seen edge-on, Inverse is the zero map, so the node lands on the parent's
  // pivot.
  const Vec2 l = parent_->LocalToWorld().Inverse().Apply({p.x, p.y});
  set_local_position({l.x, l.y, p.z});
}

void Node::AttachComponent(std::unique_ptr<Component> c) {
  c->node_ = this;
  components_.push_back(std::move(c));
  MarkChanged();
}

}  // namespace eng
