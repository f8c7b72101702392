/*
 * Shows a picture over a light that turns without end, then closes by timer. Open starts the tween
 * and the timer, and Close stops the tween but leaves the timer pending, so the callback must
 * check for itself that it still applies.
 */
#include "ui/ui_show_res_panel.h"

#include "engine/log.h"
#include "flow/delay_manager.h"
#include "ui/ui_manager.h"

void UIShowResPanel::OnBound() {
  lightTr = node().Find("Light");
  eng::Node* picture = node().Find("Res");
  res = picture ? picture->GetComponent<eng::Image>() : nullptr;
  if (!lightTr || !res) eng::LogError("UIShowResPanel: the template lacks \"Light\" or \"Res\"");
}

void UIShowResPanel::SetRes(eng::SpritePtr sprite) {
  if (eng::Image* image = res.Get()) image->set_sprite(std::move(sprite));
}

void UIShowResPanel::Open() {
  UIManager* ui = manager();
  if (eng::Node* light = lightTr.Get(); light && ui) {
    if (tween) tween->Kill();
    light->set_local_euler({0, 0, 0});
    // One full turn takes 8 seconds at even speed, so the light covers 135 degrees in the 3
    // seconds shown. Linear easing keeps the restart from showing as a jerk.
    tween = ui->tweens().Rotate(light, {0, 0, -360}, kTurnTime, false);
    tween->SetEase(eng::Ease::Linear).SetLoops(-1, eng::LoopType::Restart);
  }
  if (DelayManager* delays = DelayManager::Instance()) {
    const eng::Handle<UIShowResPanel> self(this);
    // A preview opened again within the time is closed by its own timer, not the earlier one.
    const unsigned opening = ++openings_;
    delays->DelayCallBack(
        kShowTime,
        [self, opening] {
          UIShowResPanel* panel = self.Get();
          const eng::CanvasGroup* group = panel ? panel->canvasGroup() : nullptr;
          // Opened at 0 s, closed at 1 s and opened again at 2 s: the first timer fires at 3 s
          // holding 1 while openings_ is 2, and stops here.
          if (!group || !group->blocks_raycasts() || panel->openings_ != opening) return;
          // The manager closes whatever is on top, so this must be the top panel.
          if (UIManager* m = panel->manager(); m && m->GetTop() == UIPanelType::showres) m->Close();
        },
        DelayDependence{eng::Handle<eng::Trackable>(this)});
  }
  node().SetAsLastSibling();
  UIPanelBase::Open();
}

void UIShowResPanel::Close() {
  if (tween) tween->Kill();
  tween.reset();
  SetRes(nullptr);
  UIPanelBase::Close();
}
