// A saved game across restarts: whatever moment the process ends at (a kill, a quit, a pause and
// then a kill), the next start finds one whole game.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "controller_scene.h"
#include "core/deal_order.h"
#include "engine/pref_store.h"
#include "play/action_complete.h"
#include "play/action_log.h"
#include "play/action_play.h"
#include "play/action_standby.h"
#include "table_fixture.h"

namespace {

using controller_scene::ControllerScene;
using table_fixture::Snap;

// A game scene over a store in a file, written at every frame end as the app does. Kill()
// drops the scene and starts a fresh one on what the file holds at that moment.
class Restarts {
 public:
  Restarts() : store_(eng::PrefStore::Open(File())) { Start(); }

  ControllerScene& scene() { return *scene_; }
  Game& game() { return *scene_->game; }
  GameController& controller() { return *scene_->controller; }

  // The process ends here: nothing written after the last commit reaches the next start.
  void Kill() {
    std::unique_ptr<eng::PrefStore> disk = eng::PrefStore::Open(File());
    scene_.reset();
    store_ = std::move(disk);
    Start();
  }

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
    if (store_->GetInt("LAUNCH_COUNT") == 0) scene_->SetLaunchesBefore(1);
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
DealOrder RowsOfRuns() {
  std::vector<int> ids(TableModel::kCardCount);
  for (int p = 0; p < TableModel::kCardCount; ++p) ids[p] = 6 * (p / 6) + 5 - p % 6;
  return *MakeDealOrder(ids);
}

// The same, but stock pile 2 brings column 0 a rank 0 (and column 5 the rank 5): once columns
// 1 to 4 have moved their tops onto column 0, dealing the stock completes its run.
DealOrder RowsOfRunsDealtComplete() {
  DealOrder order = RowsOfRuns();
  std::swap(order[42], order[47]);
  return order;
}

struct Outcome {
  table_fixture::TableSnapshot table;
  std::string log;
  int score = 0, steps = 0, moves = 0;
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
  *os << "score " << o.score << ", steps " << o.steps << ", moves " << o.moves << ", log\n" << o.log << "\n";
  table_fixture::PrintTo(o.table, os);
}

Outcome OutcomeOf(Game& game) {
  return {Snap(game.Table()), game.GetUndoInfoStr(), game.Scores(), game.steps(), game.Moves()};
}

TEST(GameRestart, AKillDuringANewDealRestartsTheNewGameWhole) {
  struct DealCase {
    const char* name;
    void (GameController::*deal)();
  };
  // A replay too: the abandoned game was counted lost, so it must not come back.
  const DealCase cases[] = {{"new game", &GameController::NewRandomGame}, {"replay", &GameController::Replay}};
  for (const DealCase& dc : cases) {
    SCOPED_TRACE(dc.name);
    Restarts r;
    ASSERT_TRUE(r.scene().RunUntil(GameState::Player));
    ASSERT_TRUE(r.Act([](GameController& c) { c.SendStandby(); }));
    ASSERT_FALSE(r.game().Actions().empty());

    (r.controller().*dc.deal)();
    const table_fixture::TableSnapshot dealt = Snap(r.game().Table());
    r.scene().h.Frames(5);
    ASSERT_TRUE(r.controller().IsState(GameState::InitSendCardState)) << "the deal should still be running";
    r.Kill();

    ASSERT_TRUE(r.scene().RunUntil(GameState::DataSendCardState)) << "the new game was not saved";
    ASSERT_TRUE(r.scene().RunUntil(GameState::Player));
    EXPECT_EQ(Snap(r.game().Table()), dealt);
    EXPECT_EQ(r.game().GetUndoInfoStr(), "");
    EXPECT_EQ(r.game().Moves(), 0);
    EXPECT_EQ(r.game().Scores(), 0);
  }
}

// Deals `order` and moves the tops of columns 1 to 4 onto column 0, which then holds 5 4 3 2 1.
bool PlayUpToTheCompletingAction(Restarts& r, const DealOrder& order) {
  r.game().SetNextDealOrder(order);
  if (!r.Act([](GameController& c) { c.NewRandomGame(); })) return false;
  for (int column = 1; column <= 4; ++column)
    if (!r.Act([column](GameController& c) { c.PushAll(*Game::Instance()->GHS()[column].Top()); })) return false;
  return r.game().GHS()[0].CanMoveCount() == 5;
}

TEST(GameRestart, AGameSavedDuringACompletionRestartsWithTheRunCompleted) {
  enum class Completing { Move, StockDeal };
  enum class Leave { Quit, PauseThenKill };
  struct LeaveCase {
    const char* name;
    Completing by;
    GameState during;
    Leave leave;
  };
  const LeaveCase cases[] = {
      {"quit while the completing move is under way", Completing::Move, GameState::PushAll, Leave::Quit},
      {"quit while the run flies to its slot", Completing::Move, GameState::CompeleAni, Leave::Quit},
      {"pause while the completing stock deal is under way", Completing::StockDeal, GameState::SendStandby,
       Leave::PauseThenKill},
      {"pause while the dealt run flies to its slot", Completing::StockDeal, GameState::CompeleAni,
       Leave::PauseThenKill},
  };
  const auto complete = [](Completing by) {
    return [by](GameController& c) {
      if (by == Completing::Move) {
        c.PushAll(*Game::Instance()->GHS()[5].Top());
      } else {
        c.SendStandby();
      }
    };
  };
  for (const LeaveCase& lc : cases) {
    SCOPED_TRACE(lc.name);
    const DealOrder order = lc.by == Completing::Move ? RowsOfRuns() : RowsOfRunsDealtComplete();
    Outcome through;
    {
      Restarts played;
      ASSERT_TRUE(played.scene().RunUntil(GameState::Player));
      ASSERT_TRUE(PlayUpToTheCompletingAction(played, order));
      ASSERT_TRUE(played.Act(complete(lc.by)));
      ASSERT_EQ(played.game().CHS()[0].List().size(), 6u) << "the action should complete a run";
      through = OutcomeOf(played.game());
    }

    Restarts r;
    ASSERT_TRUE(r.scene().RunUntil(GameState::Player));
    ASSERT_TRUE(PlayUpToTheCompletingAction(r, order));
    complete(lc.by)(r.controller());
    ASSERT_TRUE(r.scene().RunUntil(lc.during));
    r.scene().h.Frames(2);
    ASSERT_TRUE(r.controller().IsState(lc.during)) << "the animation should still be running";
    if (lc.leave == Leave::Quit) {
      r.controller().OnApplicationQuit();
    } else {
      r.controller().OnApplicationPause(true);
    }
    r.Kill();

    ASSERT_TRUE(r.scene().RunUntil(GameState::DataSendCardState));
    ASSERT_TRUE(r.scene().RunUntil(GameState::Player));
    EXPECT_EQ(OutcomeOf(r.game()), through);
    for (const GameHeap& gh : r.game().GHS()) EXPECT_FALSE(gh.CheakCanComplete());
  }
}

TEST(GameRestart, AGameSavedWhileItsLastRunFliesIsWonAfterTheRestart) {
  // The whole game on the model, saved as the completion state leaves it when the eighth run
  // has been recorded and is still on its way to the slot.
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
  for (const auto& action : log) ASSERT_NE(action, nullptr);
  ASSERT_EQ(table.GetCompleteHeap(), nullptr);

  Restarts r;
  SavedGame saved;
  saved.playing = true;
  saved.dealOrder.assign(order.begin(), order.end());
  saved.undoInfo = GetUndoInfoStr(log);
  saved.moves = moves;
  saved.time = 400;
  saved.score = 20000;
  r.scene().Data().SaveGame(saved);
  r.Kill();

  ASSERT_TRUE(r.scene().RunUntil(GameState::DataSendCardState));
  ASSERT_TRUE(r.scene().RunUntil(GameState::GameWin));
  EXPECT_FALSE(r.game().Playing());
  const DataManager::Statistics* record = r.scene().Data().StatisticsOf(0);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GameWon(), 1);
  EXPECT_FALSE(r.scene().Data().HaveData()) << "the won game must not come back";
}

}  // namespace
