#pragma once
// Animated panels with a scrolling body: the body scrolls only while the panel is open and
// starts at its top at every opening.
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

 protected:
  void OnBound() override;

 private:
  eng::Handle<eng::ScrollView> scrollRect_;
};
