/*
 * Settles a won game on entry, then runs the celebration and the win screen after a delay.
 * Entering adds the time bonus, updates counters and statistics and saves; Celebrate later starts
 * the tween held in ani_, whose end calls WinUI. A tap or a layout change completes that tween
 * early, so the win screen is still reached through the same callback. Leaving the state retires
 * the delayed callbacks and kills the tween.
 */
#include "play/game_win_state.h"

#include "core/counters.h"
#include "data/data_manager.h"
#include "engine/log.h"
#include "engine/pointer.h"
#include "flow/delay_manager.h"
#include "flow/game_controller.h"
#include "flow/game.h"
#include "layout/adaptive_layout.h"
#include "play/scoring.h"
#include "ui/ui_manager.h"

namespace {

constexpr float kCelebrationDelay = 1.0f;

}  // namespace

GameWinState::GameWinState(const PlayServices& services)
    : StateBase(GameState::GameWin), game(Game::Instance()), services_(services) {
  if (!game) eng::LogError("win state built before the table");
  if (AdaptiveLayout* layout = services_.layout()) {
    // The celebration jumps to its end whatever the new layout: the listener needs no arguments.
    const auto completeCelebration = lifetime_.Bind([this] { OnLayoutChange(0, 0); });
    layout->AddLinser([completeCelebration](int, float) { completeCelebration(); }, 100);
  }
}

void GameWinState::_OnEnter() {
  visit_.Next();
  if (!game) return;
  DataManager& data = DataManager::Instance();
  // The bonus goes in first, so that Statistic() records the final score.
  game->SetScores(SaturatingAdd(game->Scores(), TimeBonus(game->TimesSet())));
  data.SetRealWinCount(Incremented(data.RealWinCount()));
  data.SetRealWinCount_FB(Incremented(data.RealWinCount_FB()));
  services_.bottomBar().HintButtonDisable(true);
  services_.bottomBar().UndoButtonDisable(true);
  services_.bottomBar().Show(true);
  // Read before Statistic() runs, so the panel gets the best score as it stood before this win.
  if (const DataManager::Statistics* record = data.StatisticsOf(data.GameDifficult()))
    services_.win().SetWinPanelHightScore(record->HightestScore());
  Statistic();
  game->SetPlaying(false);
  services_.win().OnWinEvent();
  // The won game is over: a restart must not bring it back.
  if (auto* controller = GameController::Instance()) controller->SaveGame();

  if (DelayManager* delays = DelayManager::Instance()) {
    delays->DelayCallBack(kCelebrationDelay, visit_.Bind([this] { Celebrate(); }));
  } else {
    Celebrate();
  }
}

void GameWinState::_OnExit() {
  visit_.Next();
  // A new deal leaves the win: its celebration must not call the win screen over the new game.
  if (eng::TweenPtr running = std::move(ani_)) running->Kill();
}

// Completing the tween can lead to WinUI, which empties ani_; the local copy keeps the tween alive
// meanwhile. During the delay before the celebration ani_ is empty, so a tap does nothing.
void GameWinState::_OnUpdate(float) {
  const eng::Input* input = services_.input();
  if (input && input->PrimaryDownThisFrame())
    if (const eng::TweenPtr running = ani_) running->Complete();
}

void GameWinState::Statistic() {
  if (game) DataManager::Instance().RecordWin(game->TimesSet(), game->Moves(), game->Scores());
}

void GameWinState::OnLayoutChange(int, float) {
  if (const eng::TweenPtr running = ani_) running->Complete();
}

void GameWinState::Celebrate() {
  if (!DataManager::Instance().SettingWinAnimation()) {
    WinUI();
    return;
  }
  ani_ = services_.win().PlayAnition(visit_.Bind([this] { WinUI(); }));
  // Without a tween there is no end callback, so the win screen is called directly. A tween
  // already completed on return reached its end before ani_ was assigned, too early for WinUI to
  // clear it, so it is dropped here.
  if (!ani_) {
    WinUI();
  } else if (ani_->completed()) {
    ani_.reset();
  }
}

void GameWinState::WinUI() {
  ani_.reset();
  if (UIManager* ui = UIManager::Instance()) ui->WinAni();
}
