// The controller's hint and magic-wand commands and the wand given back by an undone use.
#include "core/counters.h"
#include "data/data_manager.h"
#include "flow/game.h"
#include "flow/game_controller.h"
#include "ui/ui_manager.h"

namespace {

// The message strip's text when the player owns no wand.
constexpr std::string_view kNoMagicLeft = "没有魔棒了";

}  // namespace

void GameController::HintCommand() {
  const Game* game = Game::Instance();
  if (!game || !game->Playing() || !game->CanPlay()) return;
  HintService* hints = play_.hints;
  if (!hints) return;
  hints->StopHint();
  hints->Hint();
}

void GameController::MagicButtonClick() {
  const Game* game = Game::Instance();
  if (!game || !game->Playing() || !game->CanPlay()) return;
  if (play_.hints) play_.hints->StopHint();
  UIManager* ui = services_.ui;
  if (!ui) return;
  if (MagicCount() <= 0) {
    ui->ShowMessage(language_->GetString(kNoMagicLeft));
    return;
  }
  ui->Open(UIPanelType::usemagic);
}

void GameController::GiveBackMagic() {
  SetMagicCount(Incremented(MagicCount()));
  Data().SetUsedMagicCount(Data().UsedMagicCount() - 1);
}
