/*
 * Moves, sizes and turns a node to match the record stored for the current layout id.
 * AttachAdaptiveElements gives an element to the nodes that carry layout records; its constructor
 * indexes them by id and registers a listener with the controller. Each switch then reaches
 * ApplyLayout, which may change the parent, and then sets pivot, placement and rotation.
 * ApplyLayoutBeneath runs the same step for one subtree without a switch.
 */
#include "layout/adaptive_element.h"

#include <fmt/format.h>

#include "engine/log.h"
#include "layout/adaptive_controller.h"

namespace {

// A node counts as within itself. ResolveParent relies on this to reject the element and its
// descendants as a new parent, which would close a loop in the tree.
bool IsWithin(const eng::Node* node, const eng::Node& subtree) {
  for (const eng::Node* n = node; n; n = n->parent())
    if (n == &subtree) return true;
  return false;
}

// The stored parent path names a node under the nearest ancestor that has it, so a record can
// say "LandRoot" for a sibling branch of its panel.
eng::Node* ResolveParent(eng::Node& element, const std::string& path) {
  for (eng::Node* a = element.parent(); a; a = a->parent()) {
    eng::Node* found = a->FindPath(path);
    if (found && !IsWithin(found, element)) return found;
  }
  return nullptr;
}

// The size of the nearest ancestor, from `from` upwards, whose rectangle is not empty.
eng::Vec2 ReferenceSize(const eng::Node* from) {
  // An ancestor with just one non-zero side already counts; if none has one, the result is zero
  // and the anchor offset vanishes.
  for (const eng::Node* a = from; a; a = a->parent()) {
    const eng::Vec2 s = a->size();
    if (s.x != 0 || s.y != 0) return s;
  }
  return {};
}

// The type is cast from a number in the records, so it can hold a value outside the enum.
bool IsKnown(ChangeType type) {
  return type == ChangeType::NotScale || type == ChangeType::ForScale || type == ChangeType::ForSize;
}

}  // namespace

AdaptiveElement::AdaptiveElement(const eng::LayoutRecords* layoutRecords, AdaptiveController& owner)
    : controller_(&owner) {
  if (layoutRecords) {
    // One record may serve several ids. emplace keeps the entry already there, so the first record
    // wins and the id is noted for Attach to log.
    for (const eng::LayoutRecord& r : layoutRecords->records)
      for (int id : r.ids)
        if (!dataDic_.emplace(id, r).second) repeatedIds_.push_back(id);
    changeType_ = static_cast<ChangeType>(layoutRecords->change_type);
    priority_ = layoutRecords->priority;
    isChangeParent_ = layoutRecords->change_parent;
  }
  // Comes after the records are read because priority_ is passed here. The listener outlives the
  // element in the controller's list, so it holds a handle and does nothing once the element is
  // gone.
  owner.AddLinser(
      [self = eng::Handle<AdaptiveElement>(this)](int id, float scale) {
        if (self) self->ApplyLayout(id, scale);
      },
      priority_);
}

AdaptiveElement* AdaptiveElement::Attach(eng::Node& node, AdaptiveController& controller) {
  auto* element = node.AddComponent<AdaptiveElement>(node.GetComponent<eng::LayoutRecords>(), controller);
  for (int id : element->repeatedIds_)
    eng::LogError(fmt::format("AdaptiveElement: {} lists layout id {} in two records; the first serves it", node.name(), id));
  if (!IsKnown(element->changeType_))
    eng::LogError(fmt::format("AdaptiveElement: {} has the unknown change type {}; only its pivot follows the layout",
                              node.name(), static_cast<int>(element->changeType_)));
  return element;
}

void AdaptiveElement::ApplyLayout(int id, float scale) {
  auto it = dataDic_.find(id);
  if (it == dataDic_.end()) {
    eng::LogWarn(fmt::format("AdaptiveElement: {} is not id:{}", node().name(), id));
    return;
  }
  const eng::LayoutRecord& record = it->second;
  // Zero stands for "use the controller's current scale", so a caller of ApplyLayout can leave the
  // scale out by passing 0.
  if (scale == 0) {
    if (const AdaptiveController* c = controller_.Get()) scale = c->CurrentScale();
  }
  // The parent must be settled first: Place measures the new parent chain and SetWorldRotation
  // subtracts its angles.
  if (isChangeParent_) MoveUnderParent(record);
  node().set_pivot(record.pivot);
  ancors_ = record.ref_anchor;
  if (!IsKnown(changeType_)) return;
  Place(record, scale);
  SetWorldRotation(record.rot);
}

void AdaptiveElement::MoveUnderParent(const eng::LayoutRecord& record) {
  if (record.parent.empty()) return;
  eng::Node* parent = ResolveParent(node(), record.parent);
  if (!parent) {
    eng::LogError(fmt::format("AdaptiveElement: {} cannot find its parent {}", node().name(), record.parent));
    return;
  }
  // Moving under the parent it already has would reorder its siblings.
  if (parent != node().parent()) node().SetParent(parent);
}

void AdaptiveElement::Place(const eng::LayoutRecord& record, float scale) {
  eng::Node& n = node();
  const eng::Vec2 ref = ReferenceSize(n.parent());
  // The anchor is a fraction of the reference size: 1000x500 with an anchor of (0.5, -0.5) gives
  // an offset of (500, -250). It is added unscaled, as the size is read from the live tree.
  const eng::Vec3 offset{ref.x * ancors_.x, ref.y * ancors_.y, 0};
  // With scale 2, a record of width 100, x 10 and scale 1 becomes width 200 at scale 1 under
  // ForSize, and width 100 at scale 2 under ForScale, both at x 20 plus offset. NotScale keeps
  // 100, 1 and x 10 plus offset.
  switch (changeType_) {
    case ChangeType::ForSize:
      n.set_size_delta(record.size * scale);
      n.set_local_position(record.pos * scale + offset);
      n.set_local_scale(record.scale);
      break;
    case ChangeType::ForScale:
      n.set_size_delta(record.size);
      n.set_local_position(record.pos * scale + offset);
      n.set_local_scale(record.scale * scale);
      break;
    case ChangeType::NotScale:
      n.set_size_delta(record.size);
      n.set_local_position(record.pos + offset);
      n.set_local_scale(record.scale);
      break;
  }
}

void AdaptiveElement::SetWorldRotation(eng::Vec3 euler) {
  // Adds up the ancestors' angles component by component and takes them off the target: under a
  // parent turned 90 about z, a record of 0 gives a local -90.
  eng::Vec3 inherited{};
  for (const eng::Node* a = node().parent(); a; a = a->parent()) inherited = inherited + a->local_euler();
  node().set_local_euler(euler - inherited);
}

std::vector<AdaptiveElement*> AttachAdaptiveElements(eng::Node& root, AdaptiveController& controller) {
  // Nodes that already have an element are passed over, so a repeated call registers no second
  // listener for them, and the result holds just the new elements.
  std::vector<eng::Node*> carriers;
  root.ForEach([&](eng::Node& n) {
    if (n.GetComponent<eng::LayoutRecords>() && !n.GetComponent<AdaptiveElement>()) carriers.push_back(&n);
  });
  std::vector<AdaptiveElement*> elements;
  elements.reserve(carriers.size());
  for (eng::Node* n : carriers) elements.push_back(AdaptiveElement::Attach(*n, controller));
  return elements;
}

void ApplyLayoutBeneath(eng::Node& root, int id, float scale) {
  // Collected first: applying a record may move an element to another branch.
  std::vector<eng::Handle<AdaptiveElement>> elements;
  root.ForEach([&](eng::Node& n) {
    if (auto* e = n.GetComponent<AdaptiveElement>()) elements.emplace_back(e);
  });
  for (const auto& e : elements)
    if (AdaptiveElement* element = e.Get()) element->ApplyLayout(id, scale);
}
