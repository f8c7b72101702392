#pragma once
// State 4: waiting for the player, the only state in which cards and commands act. Entering
// lets the player act and works out the hints for the table as it is; leaving stops the player
// and any hint on show.
#include "flow/game_play_state_base.h"
#include "play/play_services.h"

class GamePlayerState final : public GamePlayStateBase {
 public:
  explicit GamePlayerState(const PlayServices& services = {});

 protected:
  void _OnEnter() override;
  void _OnExit() override;
  // The shared step (the clock), then the automatic hint.
  void _OnUpdate(float dt) override;

 private:
  PlayServiceSet services_;
};
