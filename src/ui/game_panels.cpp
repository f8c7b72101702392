/*
 * Registers creators for the game's own panels and the message strip, and builds the floating
 * button straight from its template instead of through the manager. The constructor registers at
 * once, provided the services it needs are present. The confirmation has to be prepared before it
 * opens, while the tutorial is only asked for its page if it already exists.
 */
#include "ui/game_panels.h"

#include "data/data_manager.h"
#include "engine/log.h"
#include "ui/ui_black_mask.h"
#include "ui/ui_confirm_panel.h"
#include "ui/ui_floating_window.h"
#include "ui/ui_manager.h"
#include "ui/ui_message.h"
#include "ui/ui_new_game_panel.h"
#include "ui/ui_novice_guide.h"
#include "ui/ui_settings_panel.h"
#include "ui/ui_show_res_panel.h"
#include "ui/ui_statistic_panel.h"

GamePanels::GamePanels(UIManager& ui, GamePanelsServices services) : ui_(ui), services_(std::move(services)) {
  // Reads services_, since the parameter has been moved from by now. With one of the three
  // missing, the object still exists but the manager gets no creators from it.
  if (!services_.data || !services_.layout || !services_.tweens)
    eng::LogError("GamePanels: the preference data, the layout and the tweens are needed; no panel code registered");
  else
    Register();
}

// The creators hold references to the data and layout objects and copies of the hooks, but not
// `this`, so they do not depend on this object staying alive. The constructor's check is what
// allows the two dereferences below.
void GamePanels::Register() {
  DataManager& data = *services_.data;
  AdaptiveLayout& layout = *services_.layout;
  const PanelHooks& hooks = services_.hooks;
  const std::string privacy = services_.links.privacyPolicy;
  ui_.SetPanelCreator(
      UIPanelType::settings,
      [&data, &layout, hooks, privacy](eng::Node& root) -> UIPanelBase* {
        return root.AddComponent<UISettingsPanel>(data, layout, hooks, privacy);
      },
      {"left", "middle", "right", "sound", "lockOrientation", "tapMove", "winAni", "autoHint", "leftHand", "statistics",
       "rule", "privacyPolicy", "CloseButton"});
  ui_.SetPanelCreator(
      UIPanelType::statistics,
      [&data, &layout, hooks](eng::Node& root) -> UIPanelBase* {
        return root.AddComponent<UIStatisticPanel>(data, layout, hooks.dealNumberText);
      },
      {"reset", "CloseButton"});
  ui_.SetPanelCreator(
      UIPanelType::newgame, [hooks](eng::Node& root) -> UIPanelBase* { return root.AddComponent<UINewGamePanel>(hooks); },
      {"RandomGame", "RePlayGame", "CloseButton"});
  ui_.SetPanelCreator(
      UIPanelType::hintnewgame,
      [hooks](eng::Node& root) -> UIPanelBase* { return root.AddComponent<UIHintNewGamePanel>(hooks); },
      {"RandomGame", "RePlayGame", "CloseButton"});
  ui_.SetPanelCreator(
      UIPanelType::confirm, [](eng::Node& root) -> UIPanelBase* { return root.AddComponent<UIConfirmPanel>(); },
      {"yes", "cancel", "BlackMask"});
  ui_.SetPanelCreator(
      UIPanelType::noviceguide, [](eng::Node& root) -> UIPanelBase* { return root.AddComponent<UINoviceGuide>(); },
      {"leftButton", "rightButton", "CloseButton"});
  ui_.SetPanelCreator(UIPanelType::showres,
                      [](eng::Node& root) -> UIPanelBase* { return root.AddComponent<UIShowResPanel>(); });
  ui_.SetPanelCreator(
      UIPanelType::mask, [](eng::Node& root) -> UIPanelBase* { return root.AddComponent<UIBlackMask>(); });
  ui_.SetMessageCreator([&ui = ui_](eng::Node& root) -> MessageStrip* { return UIMessage::Attach(root, ui.tasks()); });
}

void GamePanels::InitShell(eng::Node& layerBase) {
  // The layout is not asked for here, so without it the floating button can still appear although
  // no panels are registered.
  if (!services_.data || !services_.tweens) return;
  if (!UIFloatingWindow::CanShow(*services_.data, services_.hooks, services_.links.promotedApps)) return;
  // An unset function and one that returns null end the same way, with a logged error and no
  // button.
  const auto pfb = services_.floatingWindowPfb ? services_.floatingWindowPfb() : nullptr;
  if (!pfb) {
    eng::LogError("GamePanels: no template for the floating button");
    return;
  }
  eng::Node* root = eng::Instantiate(*pfb, layerBase);
  if (services_.bindTemplate) services_.bindTemplate(*root);
  root->AddComponent<UIFloatingWindow>(*services_.data, *services_.tweens, services_.hooks, services_.links.promotedApps);
}

void GamePanels::PrepareConfirm(std::function<std::string()> text, std::function<void()> onYes) {
  auto* confirm = ui_.GetPanel<UIConfirmPanel>(UIPanelType::confirm);
  // Without the panel both callbacks are dropped, and nothing is logged here.
  if (!confirm) return;
  confirm->SetConfirmYesEvent(std::move(text), std::move(onYes));
}

bool GamePanels::TutorialOnLastPage() const {
  // Null stays null through the cast, so a tutorial not built yet answers true, and so does a
  // panel of another class.
  auto* guide = dynamic_cast<UINoviceGuide*>(ui_.PanelIfCreated(UIPanelType::noviceguide));
  return !guide || guide->IsLastIndex();
}
