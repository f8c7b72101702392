#pragma once
// The floating button that promotes two other apps of the same maker: shown at the fifth,
// eighth, twelfth and sixteenth launch until it has been pressed once, it fades in over a
// second and, pressed, opens a store page and goes for good.
#include <string>
#include <vector>

#include "engine/canvas_group.h"
#include "engine/handle.h"
#include "engine/node.h"
#include "engine/tween.h"
#include "platform/app_links.h"
#include "ui/panel_hooks.h"

class DataManager;

class UIFloatingWindow final : public eng::Behaviour {
 public:
  // `data` must outlive the window; `apps` are the two promoted apps.
  UIFloatingWindow(DataManager& data, eng::TweenManager& tweens, PanelHooks hooks, std::vector<PromotedApp> apps);

  // Not once pressed, nor when both apps are installed; otherwise at launch counts 5, 8, 12, 16.
  static bool CanShow(const DataManager& data, const PanelHooks& hooks, const std::vector<PromotedApp>& apps);

  // Goes beneath its siblings and fades in; only then does it take presses.
  void Start() override;
  // Remembers the press, hides, and opens the first app's page when the house ads are on, else
  // the second's.
  void OnClick();

 private:
  void Hide();

  DataManager& data_;
  eng::TweenManager& tweens_;
  PanelHooks hooks_;
  std::vector<PromotedApp> apps_;
  eng::Handle<eng::CanvasGroup> cg_;
  eng::TweenPtr fade_;
};
