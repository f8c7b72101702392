/*
 * Drives a Game on a LiveTable through its counters, lookups, deals, reset, undo records and
 * restore. Effects are read back from what the table records: bars.calls for the top bar,
 * outcomes.calls for lost games, and data for the stored values. The restore tests play a game on
 * one table, copy its deal order and undo text into the data of another, and expect DataGame()
 * there to rebuild the same snapshot. In these tests Init() comes before every deal or restore,
 * since it is the step that takes up a stored deal order.
 */
#include "flow/game.h"

#include <gtest/gtest.h>

#include <random>

#include "engine/log.h"
#include "animated_table.h"
#include "live_table.h"
#include "play/action_complete.h"
#include "play/action_standby.h"
#include "table_fixture.h"

namespace {

using table_fixture::RandomPlayer;
using table_fixture::Snap;

class GameTest : public testing::Test {
 protected:
  // Dereferences the table's own game, so it must not be called once live.game has been reset.
  Game& game() { return *live.game; }
  LiveTable live;
};

TEST_F(GameTest, PublishesItselfWhileItLives) {
  EXPECT_EQ(Game::Instance(), &game());
  live.game.reset();
  EXPECT_EQ(Game::Instance(), nullptr);
}

// The exact list of bar calls also proves the negative: steps, undoCount and hintCount are set too
// but add no entry. The time is cut to whole seconds, not rounded, so 59.99 shows as 59 while
// TimesSet() keeps the fraction.
TEST_F(GameTest, StartsWithTheCreationCountersAndOnlyTheirSettersReachTheTopBar) {
  EXPECT_EQ(game().Scores(), 500);
  EXPECT_EQ(game().Moves(), 0);
  game().SetScores(510);
  game().SetMoves(3);
  game().SetTimesSet(59.99f);
  game().set_steps(4);
  game().set_undoCount(2);
  game().set_hintCount(1);
  EXPECT_EQ(live.bars.calls, (std::vector<std::string>{"score 510", "moves 3", "time 59"}));
  EXPECT_EQ(game().Times(), 59);
  EXPECT_FLOAT_EQ(game().TimesSet(), 59.99f);
}

// Stock piles are used from the last to the first: once pile 2 is popped, pile 1 is next.
// Completed slots fill the other way, from 0 up, and null means all eight are taken. The index
// lookups go by address, so column 4 of another TableModel gives -1, as null does.
TEST_F(GameTest, LookupsFindTheNextSlotAndTheNextStockPile) {
  TableModel& table = game().Table();
  table.SetCardsToHeapForInit(IdentityDealOrder());
  EXPECT_EQ(game().GetStandbyHeap(), &game().SHS()[2]);
  game().SHS()[2].Pop(game().GHS());
  EXPECT_EQ(game().GetStandbyHeap(), &game().SHS()[1]);
  // One card repeated six times is enough here, as the lookup only needs the slot to be occupied.
  std::vector<Card*> run(6, &game().AllCards()[0]);
  game().CHS()[0].Push(run);
  game().CHS()[1].Push(run);
  EXPECT_EQ(game().GetCompleteHeap(), &game().CHS()[2]);
  for (int i = 2; i < 8; ++i) game().CHS()[i].Push(run);
  EXPECT_EQ(game().GetCompleteHeap(), nullptr);
  EXPECT_EQ(game().GetGameHeapIndex(&game().GHS()[4]), 4);
  TableModel other;
  EXPECT_EQ(game().GetGameHeapIndex(&other.GHS()[4]), -1);
  EXPECT_EQ(game().GetStandbyHeapIndex(nullptr), -1);
  EXPECT_EQ(game().GetCompleteIndex(&game().CHS()[7]), 7);
}

// The deal uses all 48 cards: six columns of five (four face down, one movable) take 30, and three
// stock piles of six take 18.
TEST_F(GameTest, NewRandomDealsAtTheChosenDifficultyAndStoresTheOrder) {
  live.data.settingDifficulty = 2;
  game().Init();
  game().NewRandom();
  EXPECT_EQ(live.data.realPlayCount, 1);
  EXPECT_EQ(live.data.gameDifficult, 2);
  EXPECT_EQ(live.data.usedMagicCount, 0);
  EXPECT_EQ(live.data.usedMagicCount4Desktop, 0);
  ASSERT_TRUE(live.data.initialBrand.has_value());
  // The stored order goes through MakeDealOrder before it is compared with the order the game
  // holds.
  EXPECT_EQ(MakeDealOrder(*live.data.initialBrand), game().InitialBrand());
  for (const GameHeap& gh : game().GHS()) {
    EXPECT_EQ(gh.UnKnow().size(), 4u);
    EXPECT_EQ(gh.CanMoveCount(), 1);
    EXPECT_TRUE(gh.Top()->Front());
  }
  for (const StandbyHeap& sh : game().SHS()) EXPECT_EQ(sh.List().size(), 6u);
  EXPECT_EQ(table_fixture::Violations(game().Table()), "");
  EXPECT_EQ(game().AllCards()[0].Suit(), 3);
  EXPECT_EQ(game().AllCards()[game().InitialBrand()[0]].gh(), &game().GHS()[0]);
  // Position 42 is 12 past the 30 column cards, and 12 / 6 = 2 gives stock pile 2.
  EXPECT_EQ(game().AllCards()[game().InitialBrand()[42]].sh(), &game().SHS()[2]);
}

TEST_F(GameTest, AGivenDealOrderIsDealtByTheNextNewGameOnly) {
  game().Init();
  DealOrder reversed;
  // Position 0 gets card 47 and position 47 gets card 0, so the first card of column 0 must be
  // card 47.
  for (int i = 0; i < 48; ++i) reversed[i] = 47 - i;
  game().SetNextDealOrder(reversed);
  game().NewRandom();
  EXPECT_EQ(game().InitialBrand(), reversed);
  EXPECT_EQ(MakeDealOrder(*live.data.initialBrand), reversed) << "stored like any new deal";
  EXPECT_EQ(game().GHS()[0].Item(0), &game().AllCards()[47]);
  // The given order was used up by the deal above, so this one makes its own.
  game().NewRandom();
  EXPECT_NE(game().InitialBrand(), reversed);
}

TEST_F(GameTest, ResetParksEveryCardFaceDownAboveTheScreenAndClearsTheGame) {
  game().Init();
  game().NewRandom();
  game().SetScores(700);
  game().SetMoves(9);
  game().set_steps(3);
  game().AddAction(std::make_unique<ActionStandby>(2));
  // Grayed beforehand so that the white color checked below can only come from the reset.
  for (Card& card : game().AllCards()) card.SetColorGray(true);
  // Drops the calls made by the deal and the setters, leaving just those of ResetGame() to
  // compare, in order.
  live.bars.calls.clear();
  game().ResetGame();
  EXPECT_EQ(live.bars.calls, (std::vector<std::string>{"undo off", "score 0", "time 0", "moves 0"}));
  EXPECT_FALSE(live.data.isUndo);
  EXPECT_TRUE(game().Actions().empty());
  EXPECT_EQ(game().steps(), 0);
  for (const Card& card : game().AllCards()) {
    EXPECT_FALSE(card.Front());
    EXPECT_EQ(card.gh(), nullptr);
    EXPECT_EQ(card.sh(), nullptr);
    EXPECT_EQ(card.image()->color(), eng::Color::White());
    EXPECT_EQ(LiveTable::Picture(card), "back 4");
    EXPECT_EQ(card.node()->parent(), game().GameFront());
    EXPECT_FLOAT_EQ(card.node()->local_position().y, LiveTable::kScreenHeight / 2 + 700);
  }
  for (const GameHeap& gh : game().GHS()) EXPECT_EQ(gh.Count(), 0);
}

// The setting is changed from 1 to 2 before the second deal, so the 1 in "lost 1" matches the
// abandoned game's difficulty and not the newly chosen one. With playing switched off, even a
// Replay() reports nothing.
TEST_F(GameTest, ANewDealCountsTheAbandonedGameAsLostOnlyWhileOneIsInPlay) {
  game().Init();
  live.data.settingDifficulty = 1;
  game().NewRandom();
  EXPECT_TRUE(live.outcomes.calls.empty()) << "nothing was in play";
  game().SetPlaying(true);
  live.data.settingDifficulty = 2;
  game().NewRandom();
  EXPECT_EQ(live.outcomes.calls, (std::vector<std::string>{"lost 1", "lose event"}));
  live.outcomes.calls.clear();
  game().SetPlaying(false);
  game().Replay();
  EXPECT_TRUE(live.outcomes.calls.empty()) << "the game was won";
}

TEST_F(GameTest, ReplayDealsTheSameCardsAtTheReplayedGamesDifficulty) {
  game().Init();
  live.data.settingDifficulty = 2;
  game().NewRandom();
  const auto dealt = Snap(game().Table());
  const auto order = live.data.initialBrand;
  // Disturbs the table, so the snapshots can only match again if Replay() really deals anew.
  game().GHS()[0].Remove(*game().GHS()[0].Top());
  // A different setting shows that Replay() ignores it: card 0 keeps suit 3, as in the deal at
  // difficulty 2. The replay still counts as a play, which makes realPlayCount 2.
  live.data.settingDifficulty = 0;
  game().Replay();
  EXPECT_EQ(Snap(game().Table()), dealt);
  EXPECT_EQ(game().AllCards()[0].Suit(), 3);
  EXPECT_EQ(live.data.initialBrand, order);
  EXPECT_EQ(live.data.realPlayCount, 2);
}

// The button is switched only when the log changes between empty and not empty: two adds give one
// "undo on", and "undo off" comes with the second take. The text lists the oldest record first,
// while GetLastAction() takes the newest one out and gives null when none is left.
TEST_F(GameTest, AddingAndTakingRecordsSwitchesTheUndoButton) {
  game().AddAction(std::make_unique<ActionStandby>(2));
  game().AddAction(std::make_unique<ActionStandby>(1));
  EXPECT_EQ(live.bars.calls, (std::vector<std::string>{"undo on"}));
  EXPECT_EQ(game().GetUndoInfoStr(), "1-2\n1-1");
  EXPECT_EQ(game().GetLastAction()->ToData(), "1-1");
  EXPECT_EQ(live.bars.calls.size(), 1u);
  EXPECT_EQ(game().GetLastAction()->ToData(), "1-2");
  EXPECT_EQ(live.bars.calls.back(), "undo off");
  EXPECT_EQ(game().GetLastAction(), nullptr);
}

// Resets the game while cards are still moving. A move that outlived the reset could carry its
// cards back to a slot or column, so the positions are checked only after a full move time has
// passed.
TEST(GameAnimationTest, ANewDealDuringMovesLeavesEveryCardParked) {
  AnimatedTable t;
  t.ClearAtFourSuits();
  GameHeap& gh = t.game->GHS()[2];
  t.Lay(gh, {&t.C(1, 3)}, {}, {&t.C(5, 0), &t.C(4, 0), &t.C(3, 0), &t.C(2, 0), &t.C(1, 0), &t.C(0, 0)});
  t.AtRest();
  ASSERT_TRUE(ActionComplete::Perform(t.game->Table(), gh, 1));
  t.game->CHS()[0].MoveToHeap(true, nullptr);
  gh.ResetCardPos(nullptr, true);
  // Three frames put the moves under way without letting them finish.
  t.harness.Frames(3);
  t.game->ResetGame();
  t.Play(Card::moveTime + 0.5f);
  for (const Card& card : t.game->AllCards()) {
    EXPECT_EQ(card.node()->parent(), t.game->GameFront()) << card.GetId();
    // 960 / 2 + 700 = 1180.
    EXPECT_FLOAT_EQ(card.node()->local_position().y, 960 / 2 + 700) << card.GetId();
  }
}

// A game played on one table and saved, for restoring on a fresh table.
class RestoreTest : public testing::Test {
 protected:
  void SetUp() override {
    played.data.settingDifficulty = 1;
    played.game->Init();
    played.game->NewRandom();
    // The fixed seed makes the random player repeat the same game on each run.
    std::mt19937 rng(11);
    ActionLog log;
    RandomPlayer player(played.game->Table(), rng, log);
    // Play on until a run has been completed, and a little beyond.
    size_t until = 2000;
    // The cap starts at 2000 records and shrinks once, at the first completion: if that is record
    // 140, play stops at 150. It ends earlier when the player finds no step. log.back() relies on
    // a successful Step() having logged something.
    while (log.size() < until && player.Step()) {
      if (!hasCompletion && log.back()->Type() == ActionType::Complete) {
        hasCompletion = true;
        until = log.size() + 10;
      }
    }
    // The player worked on the table directly, so its records are handed to the game here;
    // GetUndoInfoStr() below writes out the game's own log.
    for (auto& action : log) played.game->AddAction(std::move(action));
    // Any count past the first launch would do; at 1 the stored deal order is not read.
    fresh.data.launchCount = 3;
    fresh.data.gameDifficult = 1;
    fresh.data.initialBrand = played.data.initialBrand;
    fresh.data.undoInfo = played.game->GetUndoInfoStr();
  }
  // The fresh table after start-up, before the restore.
  Game& Started() {
    // Init() takes up the stored deal order; the cards and the log come back only with DataGame().
    fresh.game->Init();
    return *fresh.game;
  }
  LiveTable played;
  LiveTable fresh;
  bool hasCompletion = false;
};

TEST_F(RestoreTest, RestoreRebuildsThePlayedTableAndItsLog) {
  // Without a completed run the comparison would pass while leaving completion records untested.
  ASSERT_TRUE(hasCompletion) << "the played game should complete a run";
  Game& game = Started();
  ASSERT_TRUE(game.DataGame());
  EXPECT_EQ(Snap(game.Table()), Snap(played.game->Table()));
  EXPECT_EQ(game.GetUndoInfoStr(), fresh.data.undoInfo);
  EXPECT_EQ(game.AllCards()[30].Suit(), 0);
}

TEST_F(RestoreTest, AnEmptyLogRestoresTheDeal) {
  fresh.data.undoInfo.clear();
  Game& game = Started();
  ASSERT_TRUE(game.DataGame());
  EXPECT_TRUE(game.Actions().empty());
  EXPECT_EQ(table_fixture::Violations(game.Table()), "");
  // Position 29 is the last of the 30 column cards, so it belongs to column 5.
  EXPECT_EQ(game.AllCards()[game.InitialBrand()[29]].gh(), &game.GHS()[5]);
}

TEST_F(RestoreTest, AStoredGameThatDoesNotFitIsRefusedWholeAndTheTableIsLeftAlone) {
  const std::string log = fresh.data.undoInfo;
  const std::string firstLine = log.substr(0, log.find('\n'));
  std::string lastCompletion;
  // Walks the lines and keeps the last one starting with 3, a completion. In "1-2\n1-1" the first
  // line ends at 3 and the next starts at 4; there find() gives npos, min() turns it into the
  // length 7, and at = 8 ends the loop.
  for (size_t at = 0; at < log.size();) {
    const size_t end = std::min(log.find('\n', at), log.size());
    if (log[at] == '3') lastCompletion = log.substr(at, end - at);
    at = end + 1;
  }
  ASSERT_FALSE(lastCompletion.empty());
  struct Case {
    const char* what;
    std::string undoInfo;
  };
  // Columns run from 0 to 5, so 9 names none; the second "1-2" asks for a stock pile the first has
  // already dealt.
  const Case cases[] = {
      {"numbers that do not parse", log + "\n0-1 x 0 0"},
      {"a line that is not a record", log + "\n\n1-2"},
      {"a column outside the table", log + "\n0-1 9 0 0"},
      {"too few cards to move", "0-6 0 1 0\n" + log},
      {"a slot that is full", log + "\n" + lastCompletion},
      {"a stock pile already dealt", "1-2\n1-2"},
      {"a record of another deal", "0-1 0 1 0\n" + firstLine},
  };
  for (const auto& c : cases) {
    LiveTable table;
    table.data.launchCount = 3;
    table.data.initialBrand = fresh.data.initialBrand;
    table.data.undoInfo = c.undoInfo;
    table.game->Init();
    table.game->NewRandom();
    // Gives the table a log of its own, so that a refused restore which cleared it would be
    // noticed.
    table.game->AddAction(std::make_unique<ActionStandby>(2));
    const auto before = Snap(table.game->Table());
    const std::string logBefore = table.game->GetUndoInfoStr();
    table.bars.calls.clear();
    eng::LogCapture capture;
    EXPECT_FALSE(table.game->DataGame()) << c.what;
    EXPECT_TRUE(capture.Contains("saved game refused")) << c.what;
    EXPECT_EQ(Snap(table.game->Table()), before) << c.what;
    EXPECT_EQ(table.game->GetUndoInfoStr(), logBefore) << c.what;
    EXPECT_TRUE(table.bars.calls.empty()) << c.what;
  }
}

TEST_F(RestoreTest, AStoredDealOrderIsReadOnlyAfterTheFirstLaunchAndOnlyWhenItIsOne) {
  struct Case {
    const char* what;
    int launchCount;
    bool damage;
    bool restored;
  };
  const Case cases[] = {{"later launch", 3, false, true},
                        {"first launch", 1, false, false},
                        {"not a deal order", 3, true, false}};
  for (const auto& c : cases) {
    LiveTable table;
    table.data.launchCount = c.launchCount;
    table.data.gameDifficult = 1;
    table.data.initialBrand = fresh.data.initialBrand;
    // Card 8's entry now appears twice and another card is missing, so this is no longer an order
    // of all 48.
    if (c.damage) (*table.data.initialBrand)[7] = (*table.data.initialBrand)[8];
    table.data.undoInfo = fresh.data.undoInfo;
    // Capturing must begin before Init(), which is where a damaged order is refused. A first
    // launch logs no refusal, because the order is not read at all.
    eng::LogCapture capture;
    table.game->Init();
    EXPECT_EQ(table.game->InitialBrand() == MakeDealOrder(*fresh.data.initialBrand), c.restored) << c.what;
    EXPECT_EQ(capture.Contains("stored deal order refused"), c.damage) << c.what;
    EXPECT_EQ(table.game->DataGame(), c.restored) << c.what;
    if (c.restored) {
      EXPECT_EQ(Snap(table.game->Table()), Snap(played.game->Table())) << c.what;
    }
  }
}

TEST_F(RestoreTest, OnlyANewDealClearsTheUndoFlag) {
  struct Case {
    const char* what;
    bool (*deal)(Game&);
    bool undoAfter;
  };
  // A game with an undo stays one across a restart: its win must not count as a win without undo.
  const Case cases[] = {{"restore", [](Game& g) { return g.DataGame(); }, true},
                        {"new game", [](Game& g) { g.NewRandom(); return true; }, false},
                        {"replay", [](Game& g) { g.Replay(); return true; }, false}};
  for (const auto& c : cases) {
    LiveTable table;
    table.data.launchCount = 3;
    table.data.gameDifficult = 1;
    table.data.initialBrand = fresh.data.initialBrand;
    table.data.undoInfo = fresh.data.undoInfo;
    table.data.isUndo = true;
    table.game->Init();
    // A refused restore would also leave the flag set, so success is required before the flag is
    // checked.
    ASSERT_TRUE(c.deal(*table.game)) << c.what;
    EXPECT_EQ(table.data.isUndo, c.undoAfter) << c.what;
  }
}

}  // namespace
