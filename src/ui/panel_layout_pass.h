#pragma once
// The layout pass the panel manager runs on a panel it has just created: the adaptive elements
// take the current layout as on their first application. The layout controller implements it;
// the null default leaves every element as its template authored it.
namespace eng {
class Node;
}

class PanelLayoutPass {
 public:
  virtual ~PanelLayoutPass() = default;
  // Every adaptive element in the subtree of `root`, `root` included.
  virtual void ApplyBeneath(eng::Node& root) = 0;
  // The adaptive element on `root` itself, if it carries one.
  virtual void ApplyOwn(eng::Node& root) = 0;
};

class NullPanelLayoutPass final : public PanelLayoutPass {
 public:
  void ApplyBeneath(eng::Node&) override {}
  void ApplyOwn(eng::Node&) override {}
};
