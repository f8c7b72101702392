#include "flow/game_init_state.h"

#include "core/card.h"
#include "data/data_manager.h"
#include "engine/log.h"
#include "flow/game.h"
#include "flow/game_controller.h"
#include "ui/ui_manager.h"

namespace {

// The orientation code of automatic rotation.
constexpr int kAutoOrientation = 5;
// Frames the start-up waits for a language table before it goes on without one (five seconds
// at the usual rate): a table that can never load must not keep the splash up for ever.
constexpr int kLanguageWaitFrames = 300;

// Rebuilds the saved game on the table; a game refused, or restored without its lost log (with
// fresh counters), is kept aside first, before the new deal or the next save overwrites it.
bool RestoreSavedGame(DataManager& data, Game& game) {
  const bool logLost = !data.HasUndoInfo();
  const bool restored = game.DataGame();
  if (restored && logLost) eng::LogError("saved game without its action log: its deal is restored with fresh counters");
  if (!restored || logLost) data.KeepRefusedGame();
  return restored;
}

}  // namespace

GameInitState::GameInitState(GameController& controller) : StateBase(GameState::Init), controller_(controller) {}

void GameInitState::_OnEnter() { controller_.StartTask(StartUp()); }

eng::Task GameInitState::StartUp() {
  GameController& c = controller_;
  DataManager& data = c.Data();
  c.Language().InitLoadLanguange();
  c.Audio().SetMasterVolume(data.SettingSoundControl() ? 1.0f : 0.0f);
  c.Bar().ChangeLeftHandMode();
  Game* game = Game::Instance();
  if (!game) {
    eng::LogError("start-up: there is no table to deal on");
    co_return;
  }
  game->Init();

  int waited = 0;
  do {
    co_await eng::NextFrame();
  } while (!c.Language().HaveData() && !c.Language().GaveUp() && ++waited < kLanguageWaitFrames);
  if (!c.Language().HaveData()) eng::LogError("start-up: no language table could be loaded; going on without texts");
  c.LoadUserBg();
  c.LoadUserCB();

  do {
    co_await eng::NextFrame();
  } while (!c.LordBgOver() || !c.LordCBOver());
  PrepareTable();

  co_await eng::NextFrame();
  c.CloseSplash();
  c.Rotation().SetOrientation(data.SettingLockOrientation() ? data.SettingOrientation() : kAutoOrientation);
  c.ChangeLayout();
  StartGame(data);
}

void GameInitState::PrepareTable() {
  const GameControllerServices& s = controller_.services();
  DataManager& data = controller_.Data();
  if (UIManager* ui = controller_.UI()) ui->Init();
  if (s.showBackground) s.showBackground(data.SettingBG());
  if (s.loadCardFront) s.loadCardFront(data.SettingCardFront());
  if (Game* game = Game::Instance()) {
    for (Card& card : game->AllCards()) {
      card.UpdateCardFrontSprite();
      card.UpdateCardBackSprite();
    }
  }
}

void GameInitState::StartGame(DataManager& data) {
  Game* game = Game::Instance();
  if (!game || !StateMachine()) return;
  // A deal asked for at launch is played instead of the saved game.
  if (!game->HasNextDeal() && data.HaveData() && RestoreSavedGame(data, *game)) {
    StateMachine()->ChangeState(GameState::DataSendCardState);
    return;
  }
  // The first deal, like every later one, may wait for a winnable deal; the table shows meanwhile.
  const GameState next = data.LaunchCount() == 1 ? GameState::FirstSendCardState : GameState::InitSendCardState;
  const auto deal = [machine = StateMachine(), next] {
    if (Game* table = Game::Instance(); table && machine) {
      table->NewRandom();
      machine->ChangeState(next);
    }
  };
  if (!controller_.ChooseDeal(deal)) deal();
}
