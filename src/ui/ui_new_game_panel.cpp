#include "ui/ui_new_game_panel.h"

#include "engine/log.h"
#include "ui/ui_manager.h"

bool UINewGamePanel::Choose(const std::string& buttonName) {
  const bool random = buttonName == RandomGame;
  if (!random && buttonName != RePlayGame) return false;
  if (UIManager* ui = manager()) ui->CloseAll();
  const auto& deal = random ? hooks_.newRandomGame : hooks_.replay;
  if (deal) {
    deal();
  } else {
    eng::LogError("UINewGamePanel: no game to start for \"" + buttonName + "\"");
  }
  return true;
}

void UINewGamePanel::OnButtonClick(const std::string& buttonName) {
  if (!Choose(buttonName)) UIScrollRectPanel::OnButtonClick(buttonName);
}

void UIHintNewGamePanel::OnButtonClick(const std::string& buttonName) {
  if (Choose(buttonName)) return;
  if (buttonName == CloseButton) {
    if (hooks().showUndoAni) hooks().showUndoAni(true);
    if (UIManager* ui = manager()) ui->Close();
    return;
  }
  UIScrollRectPanel::OnButtonClick(buttonName);
}
