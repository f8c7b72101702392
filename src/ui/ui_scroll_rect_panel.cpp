#include "ui/ui_scroll_rect_panel.h"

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
}
