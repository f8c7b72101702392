#include "flow/game_player_state.h"

#include "engine/wake.h"
#include "flow/game.h"
#include "flow/game_controller.h"

GamePlayerState::GamePlayerState(const PlayServices& services)
    : GamePlayStateBase(GameState::Player), services_(services) {}

void GamePlayerState::_OnEnter() {
  if (game) game->SetCanPlay(true);
  services_.hints().UpdateHints();
  // Every action ends here: saving now means a crash or a kill loses nothing the player did.
  if (auto* controller = GameController::Instance()) controller->SaveGame();
}

void GamePlayerState::_OnExit() {
  if (game) game->SetCanPlay(false);
}

void GamePlayerState::_OnUpdate(float dt) {
  PlayStep(dt);
  services_.hints().AutoHintOnUpdate(dt);
  if (const auto due = services_.hints().SecondsToAutoHint()) eng::WakeIn(*due);
}
