#include "flow/game_player_state.h"

#include "flow/game.h"

GamePlayerState::GamePlayerState(const PlayServices& services)
    : GamePlayStateBase(GameState::Player), services_(services) {}

void GamePlayerState::_OnEnter() {
  if (game) game->SetCanPlay(true);
  services_.hints().UpdateHints();
}

void GamePlayerState::_OnExit() {
  if (game) game->SetCanPlay(false);
}

void GamePlayerState::_OnUpdate(float dt) {
  PlayStep(dt);
  services_.hints().AutoHintOnUpdate(dt);
}
