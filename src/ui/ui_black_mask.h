#pragma once
// The full-screen dimming backdrop beneath the open panels. It opens and closes at once, and a
// tap on it closes the top panel, except where the top panel must be answered.
#include "ui/ui_panel_base.h"

class UIBlackMask final : public UIPanelBase {
 public:
  UIPanelType Type() const override { return UIPanelType::mask; }
  // A tap on the backdrop, whatever the name: nothing during the first-start deal or with the
  // win or get-coins panel on top; otherwise closes the top panel, and after the feedback panel
  // opens the win panel.
  void OnButtonClick(const std::string& buttonName) override;
};
