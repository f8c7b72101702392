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
#include "restarts.h"
#include "table_fixture.h"

namespace {

using controller_scene::ControllerScene;
using restarts::Restarts;
using restarts::RowsOfRuns;
using restarts::RowsOfRunsDealtComplete;
using table_fixture::Snap;

// What a player would notice after a restart: the cards, the undo log as text, and the three
// counters. Two games count as equal only if all of these match.
struct Outcome {
  table_fixture::TableSnapshot table;
  std::string log;
  int score = 0, steps = 0, moves = 0;
  bool operator==(const Outcome&) const = default;
};

// GoogleTest finds this by its name and prints both games readably when a comparison fails.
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
    // Plays one action first, so that the old game has an undo log. If the old game came back
    // after the kill, that log would give it away.
    ASSERT_TRUE(r.Act([](GameController& c) { c.SendStandby(); }));
    ASSERT_FALSE(r.game().Actions().empty());

    (r.controller().*dc.deal)();
    // Taken before any frame runs: the model already holds the new deal while the cards are still
    // flying, and this is the table the restart must bring back.
    const table_fixture::TableSnapshot dealt = Snap(r.game().Table());
    r.scene().h.Frames(5);
    ASSERT_TRUE(r.controller().IsState(GameState::InitSendCardState)) << "the deal should still be running";
    r.Kill();

    // A start that finds a saved game passes through this state, so missing it means there was
    // nothing to restore.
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
  // Must be set before the new game is asked for, since that deal is the one to use it.
  r.game().SetNextDealOrder(order);
  if (!r.Act([](GameController& c) { c.NewRandomGame(); })) return false;
  for (int column = 1; column <= 4; ++column)
    if (!r.Act([column](GameController& c) { c.PushAll(*Game::Instance()->GHS()[column].Top()); })) return false;
  // Five of the six ranks are in place, so one more card completes the run. The result is returned
  // as a bool because ASSERT macros work only in functions that return void.
  return r.game().GHS()[0].CanMoveCount() == 5;
}

// The same game is played twice: once undisturbed to record the outcome, and once left in the
// middle of the completing action and restarted. Both must end alike, so the run is neither lost
// nor scored twice.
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
  // Builds the action for either case. It looks up the game through Game::Instance() when it runs,
  // so it acts on whichever game is current.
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
      // Lives in a scope of its own, so that this game is gone before the second one starts and
      // Game::Instance() cannot mean the wrong one.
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
    // Called directly and not through Act, which would play the action to its end; here it has to
    // be caught halfway.
    complete(lc.by)(r.controller());
    ASSERT_TRUE(r.scene().RunUntil(lc.during));
    // Goes two frames into the state, and the check below makes sure that it has not ended by
    // then.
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
    // No column may still hold a finished run that was never taken off.
    for (const GameHeap& gh : r.game().GHS()) EXPECT_FALSE(gh.CheakCanComplete());
  }
}

TEST(GameRestart, AGameSavedWhileItsLastRunFliesIsWonAfterTheRestart) {
  Restarts r;
  const SavedGame saved = restarts::SavedAsTheLastRunFlies();
  // An empty log here means that the model could not play the game through, so there would be
  // nothing to test.
  ASSERT_FALSE(saved.undoInfo.empty()) << "the whole game should play out on the model";
  r.scene().Data().SaveGame(saved);
  r.Kill();

  ASSERT_TRUE(r.scene().RunUntil(GameState::DataSendCardState));
  // No command is sent after the restart: restoring the game must complete the last run and reach
  // the win by itself.
  ASSERT_TRUE(r.scene().RunUntil(GameState::GameWin));
  EXPECT_FALSE(r.game().Playing());
  const DataManager::Statistics* record = r.scene().Data().StatisticsOf(0);
  ASSERT_NE(record, nullptr);
  // Counted once, although the win came only after a restart.
  EXPECT_EQ(record->GameWon(), 1);
  EXPECT_FALSE(r.scene().Data().HaveData()) << "the won game must not come back";
}

}  // namespace
