/*
 * Fades a promotional button in and accepts a press on it once the fade is over. CanShow is static
 * and works from the data and hooks alone, so it can be asked before a window is built. Start
 * hides the window, then its fade's completion hooks up the button and turns input on. A press
 * sets the flag that makes CanShow refuse from then on.
 */
#include "ui/ui_floating_window.h"

#include "data/data_manager.h"
#include "engine/button.h"
#include "engine/log.h"

UIFloatingWindow::UIFloatingWindow(DataManager& data, eng::TweenManager& tweens, PanelHooks hooks, std::vector<PromotedApp> apps)
    : data_(data), tweens_(tweens), hooks_(std::move(hooks)), apps_(std::move(apps)) {}

bool UIFloatingWindow::CanShow(const DataManager& data, const PanelHooks& hooks, const std::vector<PromotedApp>& apps) {
  if (data.IsFLClick()) return false;
  // With fewer than two apps or no hook this test is skipped, and one installed app out of two
  // does not stop the window.
  if (hooks.isInstallApp && apps.size() >= 2 && hooks.isInstallApp(apps[0].package) && hooks.isInstallApp(apps[1].package))
    return false;
  const int launches = data.LaunchCount();
  return launches == 5 || launches == 8 || launches == 12 || launches == 16;
}

void UIFloatingWindow::Start() {
  node().SetAsFirstSibling();
  auto* group = node().GetComponent<eng::CanvasGroup>();
  cg_ = group ? group : node().AddComponent<eng::CanvasGroup>();
  cg_->set_alpha(0);
  cg_->set_interactable(false);
  cg_->set_blocks_raycasts(false);
  const eng::Handle<UIFloatingWindow> self(this);
  fade_ = tweens_.Fade(&node(), 1, 1);
  // The callbacks go through a handle because the window may be gone when the fade ends.
  fade_->OnComplete([self] {
    UIFloatingWindow* window = self.Get();
    if (!window) return;
    if (auto* button = eng::FindButtons(window->node()).empty() ? nullptr : eng::FindButtons(window->node()).front())
      button->OnClick().Add([self] {
        if (UIFloatingWindow* w = self.Get()) w->OnClick();
      });
    if (eng::CanvasGroup* cg = window->cg_.Get()) {
      cg->set_interactable(true);
      cg->set_blocks_raycasts(true);
    }
  });
}

void UIFloatingWindow::Hide() {
  if (eng::CanvasGroup* cg = cg_.Get()) {
    cg->set_interactable(false);
    cg->set_blocks_raycasts(false);
    cg->set_alpha(0);
  }
}

void UIFloatingWindow::OnClick() {
  data_.SetIsFLClick(true);
  Hide();
  const size_t which = data_.ShowLocalITtAD() ? 0 : 1;
  // With a single app and the house ads off, which is 1 and the list size is 1, so the index is
  // stopped here.
  if (which >= apps_.size()) {
    eng::LogError("UIFloatingWindow: no store page is set for promoted app " + std::to_string(which + 1));
    return;
  }
  if (!hooks_.openUrl || !hooks_.openUrl(apps_[which].store))
    eng::LogError("UIFloatingWindow: cannot open the store page \"" + apps_[which].store + "\"");
}
