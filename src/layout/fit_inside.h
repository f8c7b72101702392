#pragma once
// Keeps a node inside its parent: after the adaptive elements have placed and scaled it for a
// layout, a node drawn larger than its parent (less a margin) is scaled down to fit. Templates
// ask for it with "fitInside" (the margin as a share of the parent) in the node's data, so a
// panel designed for a tall phone still fits a squarer window.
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

  explicit FitInside(float margin) : margin_(margin) {}
  // Scales the node down, keeping its proportions, until it fits its parent.
  void Fit();

 private:
  float margin_;
};
