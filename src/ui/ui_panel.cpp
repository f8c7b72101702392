/*
 * Moves a panel between hidden and shown with a fade and a scale tween that run side by side. Open
 * and Close each set a starting state and pass the targets to Animate, which first kills the pair
 * still running, so the latest call decides where the panel ends.
 */
#include "ui/ui_panel.h"

#include "ui/ui_manager.h"

void UIPanel::Open() {
  if (auto* group = canvasGroup()) group->set_alpha(0);
  node().set_local_scale({0.9f, 0.9f, 0.9f});
  Animate(1, 1, true);
}

void UIPanel::Close() {
  SetShown(false, false, 1);
  node().set_local_scale({1, 1, 1});
  Animate(0, 0.9f, false);
}

void UIPanel::OnButtonClick(const std::string& buttonName) {
  if (buttonName == CloseButton) {
    if (auto* ui = manager()) ui->Close();
    return;
  }
  UIPanelBase::OnButtonClick(buttonName);
}

void UIPanel::StopAnimation() {
  if (fade_) fade_->Kill();
  if (scale_) scale_->Kill();
  fade_.reset();
  scale_.reset();
}

void UIPanel::Animate(float alpha, float scale, bool shownAtEnd) {
  StopAnimation();
  const eng::Handle<UIPanel> self(this);
  // Runs when the scale tween completes; the handle covers a panel destroyed before then.
  auto settle = [self, shownAtEnd] {
    if (auto* panel = self.Get()) panel->SetInput(shownAtEnd);
  };
  auto* ui = manager();
  // The tweens belong to the manager, so without one the end state is applied at once.
  if (!ui) {
    if (auto* group = canvasGroup()) group->set_alpha(alpha);
    node().set_local_scale({scale, scale, scale});
    settle();
    return;
  }
  fade_ = ui->tweens().Fade(&node(), alpha, aniTime);
  fade_->SetEase(eng::Ease::OutQuad).SetId(std::string(aniId));
  scale_ = ui->tweens().Scale(&node(), {scale, scale, scale}, aniTime);
  scale_->SetEase(eng::Ease::OutQuad).SetId(std::string(aniId)).OnComplete(settle);
}
