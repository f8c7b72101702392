/*
 * Ties the scroll view to the panel's open state and swaps its content by orientation. OnBound
 * finds the widgets once; the other methods test each handle, so a panel lacking a scroll view or
 * the two contents still opens and closes.
 */
#include "ui/ui_scroll_rect_panel.h"

#include "layout/layout_profiles.h"

void UIScrollRectPanel::Open() {
  if (auto* scroll = scrollRect()) {
    scroll->set_enabled(true);
    scroll->set_vertical_normalized_position(1);
  }
  UIPanel::Open();
}

void UIScrollRectPanel::Close() {
  if (auto* scroll = scrollRect()) scroll->set_enabled(false);
  UIPanel::Close();
}

void UIScrollRectPanel::OnBound() {
  UIPanel::OnBound();
  scrollRect_ = node().GetComponentInChildren<eng::ScrollView>();
  rectPor_ = node().Find(kRectPor);
  rectLan_ = node().Find(kRectLan);
}

void UIScrollRectPanel::ShowContentFor(int layoutId) {
  if (layoutId < 0 || layoutId >= kLayoutCount) return;
  const bool landscape = IsLandscapeLayout(layoutId);
  eng::Node* shown = landscape ? rectLan_.Get() : rectPor_.Get();
  eng::Node* hidden = landscape ? rectPor_.Get() : rectLan_.Get();
  // Hidden before the other is activated, so the two are not active together.
  if (hidden) hidden->SetActive(false);
  if (!shown) return;
  shown->SetActive(true);
  if (eng::ScrollView* scroll = scrollRect()) scroll->set_content(shown);
}
