/*
 * Turns the two new-game buttons into a call of the matching deal hook and passes other names on
 * to the base panel. Both panel classes try Choose first, so a choice behaves the same in each.
 */
#include "ui/ui_new_game_panel.h"

#include "engine/log.h"
#include "ui/ui_manager.h"

bool UINewGamePanel::Choose(const std::string& buttonName) {
  const bool random = buttonName == RandomGame;
  if (!random && buttonName != RePlayGame) return false;
  // Closes the whole stack before the deal starts, so the new game does not begin beneath open
  // panels.
  if (UIManager* ui = manager()) ui->CloseAll();
  const auto& deal = random ? hooks_.newRandomGame : hooks_.replay;
  if (deal) {
    deal();
  } else {
    eng::LogError("UINewGamePanel: no game to start for \"" + buttonName + "\"");
  }
  return true;
}

namespace {
// How much larger the ready choice is drawn.
constexpr float kReadyScale = 1.08f;
}  // namespace

void UINewGamePanel::SetReady(std::string_view choice) {
  ready_ = std::string(choice);
  for (std::string_view name : {RandomGame, RePlayGame})
    if (eng::Node* button = node().Find(name)) {
      const float scale = name == choice ? kReadyScale : 1.0f;
      button->set_local_scale({scale, scale, 1});
    }
}

void UINewGamePanel::Close() {
  // An empty choice matches neither button, so both return to scale 1.
  SetReady({});
  UIScrollRectPanel::Close();
}

void UINewGamePanel::OnButtonClick(const std::string& buttonName) {
  if (!Choose(buttonName)) UIScrollRectPanel::OnButtonClick(buttonName);
}

void UIHintNewGamePanel::OnButtonClick(const std::string& buttonName) {
  if (Choose(buttonName)) return;
  if (buttonName == CloseButton) {
    // The pulse is requested before the panel closes; without the hook it simply closes.
    if (hooks().showUndoAni) hooks().showUndoAni(true);
    if (UIManager* ui = manager()) ui->Close();
    return;
  }
  UIScrollRectPanel::OnButtonClick(buttonName);
}
