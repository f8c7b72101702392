#pragma once
// Restarts of a game scene over a store in a file, and deals whose moves are known in advance,
// for the tests of what survives a restart.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "controller_scene.h"
#include "core/deal_order.h"
#include "data/saved_game.h"
#include "engine/pref_store.h"
#include "play/action_complete.h"
#include "play/action_log.h"
#include "play/action_play.h"
#include "play/action_standby.h"

namespace restarts {

using controller_scene::ControllerScene;

// A game scene over a store in a file, written at every frame end as the app does. Kill()
// drops the scene and starts a fresh one on what the file holds at that moment. The first
// scene starts as the app's second launch.
class Restarts {
 public:
  Restarts() : store_(eng::PrefStore::Open(File())) {
    Start();
    if (store_->GetInt("LAUNCH_COUNT") == 0) scene_->SetLaunchesBefore(1);
  }

  ControllerScene& scene() { return *scene_; }
  Game& game() { return *scene_->game; }
  GameController& controller() { return *scene_->controller; }

  // The process ends here: nothing written after the last commit reaches the next start.
  // `edit`, when given, then changes the file as a hand or another program might.
  void Kill(const std::function<void(eng::PrefStore&)>& edit = {}) {
    std::unique_ptr<eng::PrefStore> disk = eng::PrefStore::Open(File());
    scene_.reset();
    store_ = std::move(disk);
    if (edit) {
      edit(*store_);
      store_->Flush();
    }
    Start();
  }

  eng::PrefStore& store() { return *store_; }

  // Runs the controller's command and then frames until play waits for the player again.
  bool Act(const std::function<void(GameController&)>& command) {
    command(controller());
    if (controller().IsState(GameState::Player)) return false;
    return scene_->RunUntil(GameState::Player);
  }

 private:
  std::filesystem::path File() const { return dir_.path() / "prefs.db"; }

  void Start() {
    scene_ = std::make_unique<ControllerScene>(*store_);
    scene_->h.app().AddFrameEndHook([store = store_.get()] { store->EndFrame(); });
    scene_->Build();
  }

  testing_support::TempDir dir_;
  std::unique_ptr<eng::PrefStore> store_;
  std::unique_ptr<ControllerScene> scene_;
};

// One suit. Position p holds rank 5 - p % 6: every row of the columns and every stock pile
// reads 5 4 3 2 1 0 from column 0 to 5, so moving the tops of columns 1 to 5 onto column 0 in
// turn completes a run there, row after row, and then again after each stock deal.
inline DealOrder RowsOfRuns() {
  std::vector<int> ids(TableModel::kCardCount);
  for (int p = 0; p < TableModel::kCardCount; ++p) ids[p] = 6 * (p / 6) + 5 - p % 6;
  return *MakeDealOrder(ids);
}

// The same, but stock pile 2 brings column 0 a rank 0 (and column 5 the rank 5): once columns
// 1 to 4 have moved their tops onto column 0, dealing the stock completes its run.
inline DealOrder RowsOfRunsDealtComplete() {
  DealOrder order = RowsOfRuns();
  std::swap(order[42], order[47]);
  return order;
}

// The whole game on RowsOfRuns, saved as the completion state leaves it when the eighth run
// has been recorded and is still on its way to the slot: a restore of it is won at once.
inline SavedGame SavedAsTheLastRunFlies() {
  const DealOrder order = RowsOfRuns();
  TableModel table;
  table.SetCardsSuit(0);
  table.SetCardsToHeapForInit(order);
  ActionLog log;
  int moves = 0;
  const auto round = [&](int stepsBefore) {
    for (int column = 1; column <= 5; ++column) {
      log.push_back(ActionPlay::Perform(table, *table.GHS()[column].Top(), table.GHS()[0]));
      ++moves;
    }
    log.push_back(ActionComplete::Perform(table, table.GHS()[0], stepsBefore + 5));
  };
  for (int row = 0; row < 5; ++row) round(0);
  for (int pile = 0; pile < 3; ++pile) {
    log.push_back(ActionStandby::Perform(table));
    ++moves;
    round(1);
  }
  SavedGame saved;
  saved.playing = true;
  saved.dealOrder.assign(order.begin(), order.end());
  if (std::find(log.begin(), log.end(), nullptr) == log.end() && !table.GetCompleteHeap())
    saved.undoInfo = GetUndoInfoStr(log);
  saved.moves = moves;
  saved.time = 400;
  saved.score = 20000;
  return saved;
}

}  // namespace restarts
