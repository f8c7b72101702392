#include "play/game_card_magic_state.h"

#include "engine/log.h"

void GameCardMagicState::_OnEnter() {
  eng::LogOnce(eng::LogLevel::Debug, "play.no-magic", "magic wand: not there yet; back to play");
  ToPlayState();
}
