#pragma once
// An interface element with its own stored geometry per layout: the per-layout records its
// template gave the node (eng::LayoutRecords) are applied to the node on every layout switch.
#include <map>
#include <vector>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/template.h"

class AdaptiveController;

// How an applied record uses the layout scale.
enum class ChangeType { NotScale = 0, ForScale = 1, ForSize = 2 };

class AdaptiveElement : public eng::Component {
 public:
  // Use Attach, which also registers the element with the controller.
  AdaptiveElement(const eng::LayoutRecords* records, AdaptiveController& controller);

  // Adds an element to `node` from the node's LayoutRecords (none: an element without records)
  // and registers its ApplyLayout with `controller` at the records' priority. A layout id listed
  // by two records is logged; the first of them serves it.
  static AdaptiveElement* Attach(eng::Node& node, AdaptiveController& controller);

  // Applies the record of layout `id` with `scale`: parent (when the element changes parent),
  // pivot, reference anchors, then size, local position and local scale by the change type, and
  // the rotation. A scale of 0 (the first application of a freshly created panel) stands for the
  // controller's current scale while it has one. Without a record for `id` it logs the warning
  // "AdaptiveElement: <name> is not id:<id>" and leaves the node as it is.
  void ApplyLayout(int id, float scale);

  ChangeType changeType() const { return changeType_; }
  int priority() const { return priority_; }
  bool IsChangeParent() const { return isChangeParent_; }
  // The reference anchors of the record applied last.
  eng::Vec2 ancors() const { return ancors_; }
  const std::map<int, eng::LayoutRecord>& dataDic() const { return dataDic_; }

 private:
  void MoveUnderParent(const eng::LayoutRecord& record);
  void Place(const eng::LayoutRecord& record, float scale);
  void SetWorldRotation(eng::Vec3 euler);

  std::map<int, eng::LayoutRecord> dataDic_;
  std::vector<int> repeatedIds_;
  eng::Handle<AdaptiveController> controller_;
  ChangeType changeType_ = ChangeType::NotScale;
  int priority_ = 100;
  bool isChangeParent_ = false;
  eng::Vec2 ancors_{};
};

// Attaches an element to every node beneath `root` (itself included) that carries layout
// records and has none yet, and answers the new ones in tree order.
std::vector<AdaptiveElement*> AttachAdaptiveElements(eng::Node& root, AdaptiveController& controller);

// Applies layout `id` with `scale` to every element beneath `root` (itself included).
void ApplyLayoutBeneath(eng::Node& root, int id, float scale);
