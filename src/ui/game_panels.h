#pragma once
// The game's own panels on the panel manager: registers the code of the settings, statistics,
// new-game, no-move, confirmation, tutorial and preview panels and of the message strip, and
// builds the floating promotion button when the launch count asks for it.
#include <functional>
#include <memory>
#include <string>

#include "engine/task.h"
#include "engine/template.h"
#include "engine/tween.h"
#include "layout/adaptive_layout.h"
#include "platform/app_links.h"
#include "ui/panel_hooks.h"
#include "ui/ui_panel_type.h"

class DataManager;
class UIManager;

struct GamePanelsServices {
  // All must outlive the panels.
  DataManager* data = nullptr;
  AdaptiveLayout* layout = nullptr;
  eng::TweenManager* tweens = nullptr;
  PanelHooks hooks;
  AppLinks links;
  // The floating button's template; none: no floating button.
  std::function<std::shared_ptr<const eng::Template>()> floatingWindowPfb;
  // Binds a freshly built template's texts and adaptive elements, as the manager does.
  std::function<void(eng::Node& root)> bindTemplate;
};

class GamePanels {
 public:
  // Registers the panel code with `ui`, which must outlive this object.
  GamePanels(UIManager& ui, GamePanelsServices services);

  // The part of the manager's Init beside the bars: the floating button in the base layer.
  void InitShell(eng::Node& layerBase);
  // Sets the confirmation's message (asked again on a language change) and yes action before it
  // opens.
  void PrepareConfirm(std::function<std::string()> text, std::function<void()> onYes);
  // The tutorial shows its last page, or has never been built.
  bool TutorialOnLastPage() const;

 private:
  void Register();

  UIManager& ui_;
  GamePanelsServices services_;
};
