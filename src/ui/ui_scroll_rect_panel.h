#pragma once
// Animated panels with a scrolling body: the body scrolls only while the panel is open and
// starts at its top at every opening.
#include <string_view>

#include "engine/scroll_view.h"
#include "ui/ui_panel.h"

class UIScrollRectPanel : public UIPanel {
 public:
  // Enables the scroll view and scrolls it to the top, then opens as UIPanel.
  void Open() override;
  // Disables the scroll view, then closes as UIPanel.
  void Close() override;
  // The panel's vertical scroll view (the first beneath its root), or none.
  eng::ScrollView* scrollRect() const { return scrollRect_.Get(); }

  // Names of the two contents of a panel that lays itself out once for portrait and once for
  // landscape; both are children of the scroll view's viewport.
  static constexpr std::string_view kRectPor = "rectPor";
  static constexpr std::string_view kRectLan = "rectLan";
  // Shows the content of the layout's orientation, hides the other and makes it the scrolled
  // one; ids outside the four layouts change nothing. Panels without the two contents ignore it.
  void ShowContentFor(int layoutId);
  eng::Node* rectPor() const { return rectPor_.Get(); }
  eng::Node* rectLan() const { return rectLan_.Get(); }

 protected:
  void OnBound() override;

 private:
  eng::Handle<eng::ScrollView> scrollRect_;
  eng::Handle<eng::Node> rectPor_, rectLan_;
};
