/*
 * Shows an award and passes it to the coin strip, which flies the coins in and adds them. Init
 * looks the strip up, and Open and Close then hold and release it as a pair. Collecting locks the
 * panel through collecting_, starts the flights and schedules the close for after they end; the
 * next Open lifts the lock.
 */
#include "ui/ui_get_coin_panel.h"

#include "engine/log.h"
#include "engine/selectable.h"
#include "ui/ui_coin_count.h"
#include "ui/ui_manager.h"

namespace {

constexpr float kLightTurn = 8.0f;
constexpr float kCloseAfter = 0.2f;

}  // namespace

void UIGetCoinPanel::OnBound() {
  UIPanel::OnBound();
  button_ = node().Find(std::string(kButton));
  coinOrigin_ = node().Find("CoinOrigin");
  lightTr_ = node().Find("Light");
  if (eng::Node* text = node().Find("CoinCount")) coinCountText_ = text->GetComponent<eng::Text>();
  if (!coinOrigin_.Get() || !coinCountText_.Get()) eng::LogError("UIGetCoinPanel: the template needs \"CoinOrigin\" and \"CoinCount\"");
}

void UIGetCoinPanel::Init() {
  if (UIManager* ui = manager()) uiCoinCount_ = ui->GetPanel<UICoinCount>(UIPanelType::coincount);
}

void UIGetCoinPanel::Open() {
  if (eng::Text* text = coinCountText_.Get()) text->set_text("+" + std::to_string(Count));
  if (UIManager* ui = manager(); ui && lightTr_.Get()) {
    if (tween_) tween_->Kill();
    lightTr_->set_local_euler({0, 0, 0});
    // A full turn in 8 seconds is 45 degrees a second. Linear easing keeps that speed across each
    // restart, and since the loop has no end, Close has to kill it.
    tween_ = ui->tweens().Rotate(lightTr_.Get(), {0, 0, -360}, kLightTurn, false);
    tween_->SetEase(eng::Ease::Linear).SetLoops(-1, eng::LoopType::Restart);
  }
  collecting_ = false;
  if (eng::Node* b = button_.Get())
    if (auto* s = b->GetComponent<eng::Selectable>()) s->set_interactable(true);
  node().SetAsLastSibling();
  if (UICoinCount* strip = uiCoinCount_.Get()) strip->Open();
  UIPanel::Open();
}

void UIGetCoinPanel::Close() {
  if (tween_) tween_->Kill();
  tween_.reset();
  if (UICoinCount* strip = uiCoinCount_.Get()) strip->Close();
  UIPanel::Close();
}

void UIGetCoinPanel::OnButtonClick(const std::string& buttonName) {
  if (buttonName == kButton) {
    OnClick();
    return;
  }
  UIPanel::OnButtonClick(buttonName);
}

void UIGetCoinPanel::OnClick() {
  // Disabling the button below does not cover a call that comes another way, such as the back key;
  // this flag keeps the same coins from being awarded twice.
  if (collecting_) return;
  collecting_ = true;
  if (eng::Node* b = button_.Get())
    if (auto* s = b->GetComponent<eng::Selectable>()) s->set_interactable(false);
  UICoinCount* strip = uiCoinCount_.Get();
  eng::Node* origin = coinOrigin_.Get();
  UIManager* ui = manager();
  if (!strip || !origin || !ui) {
    eng::LogError("UIGetCoinPanel: no coin strip to fly the coins to");
    return;
  }
  const float d = strip->CoinAni(*origin, Count, true);
  auto wait = ui->tweens().NewSequence();
  // The wait starts together with the flights, so it covers their whole length: flights of 1.4
  // seconds close the panel at 1.6.
  wait->AppendInterval(d + kCloseAfter);
  wait->SetLink(&node());
  wait->OnComplete([ui = eng::Handle<UIManager>(ui)] {
    if (UIManager* manager = ui.Get()) manager->Close();
  });
}
