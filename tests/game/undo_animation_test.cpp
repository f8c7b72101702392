// The animated undo of every record: the model goes back at once, the counters change as an undo
// says, the cards fly back, and when the callback runs the nodes agree with the model.
#include <gtest/gtest.h>

#include <memory>

#include "animated_table.h"
#include "engine/log.h"
#include "play/action_complete.h"
#include "play/action_magic.h"
#include "play/action_play.h"
#include "play/action_standby.h"

namespace {

using table_fixture::Snap;

// Each test snapshots the table, performs an action, undoes it and compares. The counter called is
// shared by the undos of one test, so its value shows both whether and when a callback ran.
class UndoAnimationTest : public testing::Test {
 protected:
  Game& game() { return *t.game; }
  GameHeap& Column(int i) { return game().GHS()[i]; }
  // Set just before Undo, because the checks are on what Undo takes off these numbers, not on how
  // play reached them.
  void SetCounters(int steps, int scores, int moves) {
    game().set_steps(steps);
    game().SetScores(scores);
    game().SetMoves(moves);
  }
  void ExpectCounters(int steps, int scores, int moves) {
    EXPECT_EQ(game().steps(), steps);
    EXPECT_EQ(game().Scores(), scores);
    EXPECT_EQ(game().Moves(), moves);
  }
  AnimatedTable t;
  int called = 0;
};

TEST_F(UndoAnimationTest, AMoveThatTurnedACardUpGoesBackAndTheShownGroupCloses) {
  t.layout.Change(2);
  t.ClearAtFourSuits();
  t.Lay(Column(0), {&t.C(0, 3), &t.C(1, 3)}, {}, {&t.C(4, 1)});
  t.Lay(Column(1), {&t.C(2, 3)}, {}, {&t.C(5, 1)});
  t.Lay(Column(2), {}, {&t.C(5, 0), &t.C(4, 0), &t.C(3, 0)}, {&t.C(1, 2)});
  t.AtRest();
  const auto before = Snap(game().Table());
  auto move = ActionPlay::Perform(game().Table(), t.C(4, 1), Column(1));
  ASSERT_TRUE(move && move->filp());
  // Opens the shown group in a column the move does not touch, so its closing must come from Undo
  // itself.
  Column(2).SetUnMoveShow(&t.C(4, 0));
  ASSERT_TRUE(Column(2).IsUnMoveShow());
  t.AtRest();
  SetCounters(3, 510, 7);

  move->Undo(game(), [this] { ++called; });
  EXPECT_EQ(Snap(game().Table()), before) << "the model goes back at once";
  EXPECT_FALSE(Column(2).IsUnMoveShow());
  // The step is taken back and so are the 10 points for the card turned up, 510 to 500; the moves
  // count stays at 7.
  ExpectCounters(2, 500, 7);
  EXPECT_EQ(called, 0);
  t.Play(Card::moveTime + 0.05f);
  EXPECT_EQ(called, 1);
  // An empty string means that the nodes agree with the model. It is checked after the flight,
  // since the model is ahead of the nodes until then.
  EXPECT_EQ(NodeViolations(game()), "");
  EXPECT_EQ(t.C(5, 0).image()->color(), eng::Color::Gray());
}

TEST_F(UndoAnimationTest, AStockDealGoesBackOntoItsPileFaceDown) {
  t.DealAtRest();
  const auto before = Snap(game().Table());
  auto deal = ActionStandby::Perform(game().Table());
  ASSERT_TRUE(deal);
  t.AtRest();
  SetCounters(4, 30, 9);

  deal->Undo(game(), [this] { ++called; });
  EXPECT_EQ(Snap(game().Table()), before);
  ExpectCounters(3, 30, 9);
  t.Play(Card::moveTime + 0.05f);
  EXPECT_EQ(called, 0) << "the pile calls back 0.1 s after its cards arrive";
  // Brings the total to moveTime + 0.15 s, past the pile's extra 0.1 s.
  t.Play(0.1f);
  EXPECT_EQ(called, 1);
  EXPECT_EQ(NodeViolations(game()), "");
}

// The move puts the last card on the run, and completing it then turns up the card beneath. The
// records must be undone newest first, because the move can take its card back only once the run
// is in the column again.
TEST_F(UndoAnimationTest, ACompletedRunGoesBackAtOnceAndTheMoveBeforeItAnimatesTheColumns) {
  t.ClearAtFourSuits();
  t.Lay(Column(0), {&t.C(0, 3)}, {}, {&t.C(5, 0), &t.C(4, 0), &t.C(3, 0), &t.C(2, 0), &t.C(1, 0)});
  t.Lay(Column(1), {&t.C(2, 3)}, {}, {&t.C(0, 0)});
  t.AtRest();
  const auto before = Snap(game().Table());
  SetCounters(3, 110, 5);  // as the move left them
  auto move = ActionPlay::Perform(game().Table(), t.C(0, 0), Column(0));
  auto complete = ActionComplete::Perform(game().Table(), Column(0), 3);
  ASSERT_TRUE(move && complete && complete->filp());
  SetCounters(0, 5120, 5);  // + 5000 for three steps and 10 for the card it turned
  t.AtRest();

  complete->Undo(game(), [this] { ++called; });
  EXPECT_EQ(called, 1) << "no animation of its own";
  // Undoing the run takes off 5010, 5120 to 110, and restores the three steps passed to Perform.
  // The move's undo then takes its own step and 10 points, leaving 2 and 100.
  ExpectCounters(3, 110, 5);
  EXPECT_FALSE(t.C(0, 3).Front());
  move->Undo(game(), [this] { ++called; });
  ExpectCounters(2, 100, 5);
  EXPECT_EQ(Snap(game().Table()), before);
  t.Play(Card::moveTime + 0.05f);
  EXPECT_EQ(called, 2);
  EXPECT_EQ(NodeViolations(game()), "") << "the run is back in its column, out of the slot";
}

TEST_F(UndoAnimationTest, AMagicUseGivesTheWandBackAndPutsTheCardBackFaceDown) {
  t.ClearAtFourSuits();
  t.Lay(Column(0), {&t.C(0, 3), &t.C(1, 3)}, {}, {&t.C(5, 1)});
  t.Lay(Column(1), {&t.C(2, 3)}, {}, {&t.C(1, 0)});
  t.AtRest();
  const auto before = Snap(game().Table());
  // The card comes from the face-down part of its column, so the undo has to put it back there and
  // turn it over, not just move it.
  const ActionMagic::Move moves[] = {{&t.C(0, 3), &Column(1)}};
  auto magic = ActionMagic::Perform(game().Table(), moves);
  ASSERT_TRUE(magic);
  t.AtRest();
  SetCounters(2, 40, 6);

  magic->Undo(game(), [this] { ++called; });
  EXPECT_EQ(t.magic.given, 1);
  EXPECT_EQ(Snap(game().Table()), before);
  // Unlike a move or a deal, a magic use changes none of the three counters on undo; what comes
  // back is the wand.
  ExpectCounters(2, 40, 6);
  t.Play(Card::moveTime + 0.05f);
  EXPECT_EQ(called, 0);
  t.Play(0.1f);
  EXPECT_EQ(called, 1);
  EXPECT_EQ(NodeViolations(game()), "");
}

TEST_F(UndoAnimationTest, ARecordThatDoesNotFitIsLoggedAndCallsBackAtOnceChangingNothing) {
  t.DealAtRest();
  const auto before = Snap(game().Table());
  SetCounters(4, 30, 9);
  // Built directly instead of through Perform, so nothing has matched them against this table and
  // Undo has to refuse them itself.
  std::unique_ptr<IAction> records[] = {
      std::make_unique<ActionPlay>(3, 0, 1, false), std::make_unique<ActionStandby>(0),
      std::make_unique<ActionComplete>(0, 2, false, 1),
      std::make_unique<ActionMagic>(std::vector<ActionMagic::magicInfo>{{4 * 40 + 1, 0, 3}})};
  for (const auto& record : records) {
    eng::LogCapture capture;
    int calls = 0;
    record->Undo(game(), [&calls] { ++calls; });
    // The callback must still run exactly once, within the call, or a caller waiting for the undo
    // to end would wait forever.
    EXPECT_EQ(calls, 1) << record->ToData();
    EXPECT_TRUE(capture.Contains("does not fit")) << record->ToData();
    EXPECT_EQ(Snap(game().Table()), before) << record->ToData();
    ExpectCounters(4, 30, 9);
  }
  EXPECT_EQ(t.magic.given, 0);
  // Gives any card wrongly set in motion time to move, so that the node check would notice it.
  t.Play(Card::moveTime);
  EXPECT_EQ(NodeViolations(game()), "");
}

}  // namespace
