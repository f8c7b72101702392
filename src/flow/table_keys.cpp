/*
 * Decides what a key press does at the table, working from the top panel and the game's progress.
 * Redo is tested first because it needs a modifier, and the tests after it take plain letters
 * only. With the new-game panel on top, N and R change its ready choice and Enter clicks it;
 * otherwise the letters open that panel over a game in progress.
 */
#include "flow/table_keys.h"

#include <string_view>

#include "flow/game.h"
#include "flow/game_controller.h"
#include "ui/ui_manager.h"
#include "ui/ui_new_game_panel.h"

namespace {

bool IsRedo(const SDL_Keysym& key) {
  const bool ctrl = (key.mod & KMOD_CTRL) != 0;
  const bool shift = (key.mod & KMOD_SHIFT) != 0;
  return ctrl && (key.sym == SDLK_y || (key.sym == SDLK_z && shift));
}

// A game the player has put something into: a deal with at least one action, or one undone.
bool GameInProgress(const Game& game) { return game.Playing() && (!game.Actions().empty() || game.Moves() > 0); }

UINewGamePanel* OpenNewGamePanel(UIManager& ui) {
  return dynamic_cast<UINewGamePanel*>(ui.TopPanel());
}

// An empty answer means the key is no choice, which the callers test with empty().
std::string_view ChoiceOf(SDL_Keycode key) {
  if (key == SDLK_n) return UINewGamePanel::RandomGame;
  if (key == SDLK_r) return UINewGamePanel::RePlayGame;
  return {};
}

}  // namespace

bool HandleTableKey(GameController& controller, const SDL_KeyboardEvent& event) {
  const SDL_Keysym& key = event.keysym;
  if (IsRedo(key)) {
    // Under an open window nothing is redone, yet the key still counts as handled and goes no
    // further.
    if (UIManager* ui = UIManager::Instance(); !ui || !ui->WhetherWindowDisplay()) controller.TableRedo();
    return true;
  }
  // The plain letters only: a modifier makes them some other command.
  if ((key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) return !ChoiceOf(key.sym).empty();
  UIManager* ui = UIManager::Instance();
  Game* game = Game::Instance();
  if (!ui || !game) return false;
  UINewGamePanel* panel = OpenNewGamePanel(*ui);
  if (panel && panel->Type() == UIPanelType::newgame) {
    if (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER) {
      if (panel->ready().empty()) return false;
      panel->OnButtonClick(panel->ready());
      return true;
    }
    if (const std::string_view choice = ChoiceOf(key.sym); !choice.empty()) {
      panel->SetReady(choice);
      return true;
    }
    return false;
  }
  const std::string_view choice = ChoiceOf(key.sym);
  if (choice.empty() || ui->WhetherWindowDisplay() || !GameInProgress(*game) || !game->CanPlay()) return false;
  ui->Open(UIPanelType::newgame);
  // Looked up again, since the panel can take its choice only after Open has put it on top.
  if (UINewGamePanel* opened = OpenNewGamePanel(*ui)) opened->SetReady(choice);
  return true;
}
