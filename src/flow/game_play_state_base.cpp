/*
 * Runs the clock shared by the play states: once the game has begun and no panel is open, each
 * step adds the frame time to the game's elapsed time and asks for a frame at the next whole
 * second.
 */
#include "flow/game_play_state_base.h"

#include <cmath>
#include <string>

#include "data/data_manager.h"
#include "engine/log.h"
#include "engine/wake.h"
#include "flow/game.h"
#include "ui/ui_manager.h"

namespace {

Game* CaptureTable(GameState id) {
  Game* table = Game::Instance();
  if (!table) eng::LogError("play state " + std::to_string(Id(id)) + " built before the table");
  return table;
}

bool PanelOpen() {
  const UIManager* ui = UIManager::Instance();
  return ui && ui->WhetherWindowDisplay();
}

}  // namespace

GamePlayStateBase::GamePlayStateBase(GameState id) : StateBase(id), game(CaptureTable(id)) {}

void GamePlayStateBase::ToPlayState() {
  if (StateMachine()) StateMachine()->ChangeState(GameState::Player);
}

void GamePlayStateBase::PlayStep(float dt) {
  if (!game) return;
  const bool begun = game->Moves() > 0 || DataManager::Instance().IsUndo();
  if (!begun || PanelOpen()) return;
  const float t = game->TimesSet() + dt;
  game->SetTimesSet(t);
  // The top bar shows whole seconds: one frame at each, and none between.
  const float next = std::floor(t) + 1.0f;
  // At 12.3 s the next whole second is 13, so the wake is due in 0.7 s.
  eng::WakeIn(next - t);
}
