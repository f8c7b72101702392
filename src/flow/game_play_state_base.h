#pragma once
// The bases of the states that run while a game is on the table. GamePlayStateBase holds the
// table and gives every play state the shared per-frame step (the clock) and the way back to the
// waiting state; GameCardHandleState adds the card a card command acts on.
#include "flow/game_state.h"
#include "flow/state_base.h"

class Card;
class Game;

class GamePlayStateBase : public StateBase {
 public:
  // Captures the table of the running scene (Game::Instance()), which must exist by now; a
  // missing table is logged and the state's steps then leave the counters alone.
  explicit GamePlayStateBase(GameState id);

  // Back to waiting for the player (state 4).
  void ToPlayState();

 protected:
  // The shared step, for states that keep it.
  void _OnUpdate(float dt) override { PlayStep(dt); }
  // While the game has begun (a move was made or an undo used) and no panel is open, the clock
  // advances by `dt`.
  void PlayStep(float dt);

  Game* const game;
};

class GameCardHandleState : public GamePlayStateBase {
 public:
  using GamePlayStateBase::GamePlayStateBase;

  // The card the command acts on; the controller sets it just before entering the state.
  Card* card = nullptr;
};
