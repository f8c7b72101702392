#pragma once
// Keeps a node inside its parent: after the adaptive elements have placed and scaled it for a
// layout, a node drawn larger than its parent (less a margin) is scaled down to fit. Templates
// ask for it with "fitInside" in the node's data: the margin as a share of the parent, a pair
// [across, down] for a panel whose picture reaches over its own top (a wider room above and
// below), or {"portrait": …, "landscape": …} for a margin of each kind for a tall and a wide
// parent, so a panel designed for a tall phone still fits a squarer window.
#include "engine/node.h"
#include "layout/adaptive_layout.h"

class FitInside : public eng::Component {
 public:
  // The priority after the adaptive elements' (100), so the fit works on their result.
  static constexpr int kPriority = 101;

  // Adds the fit to every node beneath `root` (itself included) whose data has "fitInside",
  // fits each at once and again after every layout change of `layout`.
  static void AttachBeneath(eng::Node& root, AdaptiveLayout& layout);

  // Fits every node beneath `root` (itself included) that has a fit, after something placed
  // them again outside a layout change.
  static void FitBeneath(eng::Node& root);

  // The margins for a parent taller than wide and for one wider than tall.
  struct Margins {
    eng::Vec2 portrait;
    eng::Vec2 landscape;
  };
  explicit FitInside(Margins margins) : margins_(margins) {}
  // Scales the node down, keeping its proportions, until it fits its parent.
  void Fit();

 private:
  Margins margins_;
};
