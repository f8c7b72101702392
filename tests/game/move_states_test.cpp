// The move states played through the running game: where a dropped run lands, where a tapped run
// goes, the completion bonus, undo of a completing move, the win, and the clock.
#include <gtest/gtest.h>

#include "engine/log.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "move_scene.h"
#include "play/scoring.h"

namespace {

using move_scene::Column;
using move_scene::MoveScene;

std::string Log(Game& g) { return g.GetUndoInfoStr(); }

// --- the drop target search ---

struct DropCase {
  const char* name;
  float spacing;
  unsigned accepts;  // bit i: column i ends in a rank 3 and takes the dragged rank 2
  eng::Vec2 drop;    // where the dragged card's centre is released
  int expected;      // the column it lands on, or -1 when it goes back to column 5
};

void PrintTo(const DropCase& c, std::ostream* os) { *os << c.name; }

class DropTarget : public ::testing::TestWithParam<DropCase> {};

TEST_P(DropTarget, LandsOnTheNearerOfTheFirstOverlappingColumnAndItsRightNeighbour) {
  const DropCase& tc = GetParam();
  MoveScene m;
  const int suits[] = {1, 2, 3, 1, 2};
  std::vector<Column> cols;
  for (int i = 0; i < 5; ++i) {
    const int rank = (tc.accepts >> i) & 1 ? 3 : 4;
    cols.push_back({{}, {}, {&m.C(rank, suits[i], i / 3)}});
  }
  Card& dragged = m.C(2, 0);
  cols.push_back({{}, {}, {&dragged}});
  m.Arrange(cols, tc.spacing);

  m.DropAt(dragged, {tc.drop.x, tc.drop.y, 0});
  ASSERT_TRUE(m.Settle());

  if (tc.expected < 0) {
    EXPECT_EQ(dragged.gh(), &m.Gh(5));
    EXPECT_EQ(Log(m.game()), "");
    EXPECT_EQ(m.game().Moves(), 0);
    const eng::Vec3 home = m.Gh(5).Pos(&dragged);
    EXPECT_NEAR(m.At(dragged).x, home.x, 1e-3);
    EXPECT_NEAR(m.At(dragged).y, home.y, 1e-3);
  } else {
    EXPECT_EQ(dragged.gh(), &m.Gh(tc.expected));
    EXPECT_EQ(Log(m.game()), "0-1 5 " + std::to_string(tc.expected) + " 0");
    EXPECT_EQ(m.game().Moves(), 1);
  }
}

// Columns lie at x = (i - 2.5) * spacing with their top cards at y = 150; cards are 80 wide.
INSTANTIATE_TEST_SUITE_P(
    Cases, DropTarget,
    ::testing::Values(
        // Columns 1 (x -150) and 2 (x -50) both take it: the nearer wins, on a tie the left.
        DropCase{"NearerRightNeighbour", 100, 0b00110, {-90, 150}, 2},
        DropCase{"NearerFirstColumn", 100, 0b00110, {-110, 150}, 1},
        DropCase{"TieGoesLeft", 100, 0b00110, {-100, 150}, 1},
        // The first overlapping column refuses, its right neighbour takes it.
        DropCase{"RightNeighbourWhenFirstRefuses", 100, 0b00100, {-110, 150}, 2},
        // Columns 60 apart: column 3 (x 30) overlaps the drop at x -40 too, but the walk stops
        // at the first overlapping column (1) and its neighbour (2), both refusing.
        DropCase{"NeverTwoPlacesAway", 60, 0b01000, {-40, 150}, -1},
        // Above the top cards by more than a card height.
        DropCase{"OutOfReachVertically", 100, 0b00110, {-100, 150 + 121}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the tap-to-move preferences ---

struct TapCase {
  const char* name;
  // The length of the movable run ending in a 3 on column 0 (suit 0) and on columns 2 and 4
  // (suit 1, the tapped 2's; column 2's lies over a face-down card), and whether column 1 is
  // empty; a length of 0 means the column ends in a 5, which the tapped 2 cannot go on.
  int otherSuitRun;
  bool empty;
  int leftSameSuitRun, rightSameSuitRun;
  int expected;  // -1: refused
};

void PrintTo(const TapCase& c, std::ostream* os) { *os << c.name; }

class TapTarget : public ::testing::TestWithParam<TapCase> {};

TEST_P(TapTarget, PrefersTheLongestSameSuitRunThenAnotherSuitThenAnEmptyColumn) {
  const TapCase& tc = GetParam();
  MoveScene m;
  // A column that refuses the tapped rank 2: it ends in a rank 5.
  auto refusing = [&](int suit, int copy) { return Column{{}, {}, {&m.C(5, suit, copy)}}; };
  Card& tapped = m.C(2, 1);
  // `length` cards of `suit` and `copy`, down to a 3.
  auto run = [&](int length, int suit, int copy) { return m.Run(suit, copy, 2 + length, 3); };
  std::vector<Column> cols = {
      tc.otherSuitRun ? Column{{}, {}, run(tc.otherSuitRun, 0, 0)} : refusing(0, 0),
      tc.empty ? Column{} : refusing(0, 1),
      tc.leftSameSuitRun ? Column{{&m.C(0, 3)}, {}, run(tc.leftSameSuitRun, 1, 0)} : refusing(2, 0),
      refusing(2, 1),
      tc.rightSameSuitRun ? Column{{}, {}, run(tc.rightSameSuitRun, 1, 1)} : refusing(3, 0),
      Column{{}, {}, {&tapped}},
  };
  m.Arrange(cols);
  const table_fixture::TableSnapshot before = table_fixture::Snap(m.game().Table());

  m.Tap(tapped);
  ASSERT_TRUE(m.Settle());

  if (tc.expected < 0) {
    EXPECT_EQ(table_fixture::Snap(m.game().Table()), before);
    EXPECT_EQ(Log(m.game()), "");
    EXPECT_EQ(m.game().Moves(), 0);
    EXPECT_EQ(m.game().steps(), 0);
    EXPECT_EQ(m.game().Scores(), 0);
    EXPECT_EQ(m.scene.sounds.calls, std::vector<std::string>{"error"});
  } else {
    EXPECT_EQ(tapped.gh(), &m.Gh(tc.expected));
    EXPECT_EQ(Log(m.game()), "0-1 5 " + std::to_string(tc.expected) + " 0");
    EXPECT_EQ(m.scene.sounds.calls, std::vector<std::string>{"flip"});
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TapTarget,
                         ::testing::Values(TapCase{"LongestSameSuitRun", 1, true, 2, 3, 4},
                                           TapCase{"EqualSameSuitRunsGoLeft", 1, true, 2, 2, 2},
                                           TapCase{"SameSuitOverALongerOtherSuitRun", 3, true, 2, 0, 2},
                                           TapCase{"OtherSuitBeforeEmpty", 1, true, 0, 0, 0},
                                           TapCase{"EmptyWhenNothingElse", 0, true, 0, 0, 1},
                                           TapCase{"NowhereToGo", 0, false, 0, 0, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- completion ---

struct CompletionCase {
  int stepsBefore;  // moves since the previous completion, before this one
  bool sourceDown;  // the move turns up a face-down card
  bool targetDown;  // lifting the run turns up a face-down card
  int gain;         // points the move and its completion add
};

void PrintTo(const CompletionCase& c, std::ostream* os) {
  *os << c.stepsBefore << " steps before" << (c.sourceDown ? ", move turns up" : "")
      << (c.targetDown ? ", run turns up" : "");
}

class Completion : public ::testing::TestWithParam<CompletionCase> {
 protected:
  // Column 0: 5 down to 1 of suit 0 (over a face-down card when asked); column 1: the 0 of suit 0
  // (likewise). Tapping the 0 completes the run on column 0.
  void Lay(MoveScene& m, const CompletionCase& tc, std::initializer_list<std::pair<int, int>> slots = {}) {
    Column target{{}, {}, m.Run(0, 0, 5, 1)};
    Column source{{}, {}, {&m.C(0, 0)}};
    if (tc.targetDown) target.down = {&m.C(5, 3)};
    if (tc.sourceDown) source.down = {&m.C(5, 3, 1)};
    m.Arrange({target, source}, 100, slots);
    m.game().set_steps(tc.stepsBefore);
  }
};

TEST_P(Completion, AddsTheBonusByStepsAndRecordsTheRun) {
  const CompletionCase& tc = GetParam();
  MoveScene m;
  Lay(m, tc);

  m.Tap(m.C(0, 0));
  ASSERT_TRUE(m.Settle());

  Game& g = m.game();
  EXPECT_EQ(g.Scores(), tc.gain);
  EXPECT_EQ(g.steps(), 0);
  EXPECT_EQ(g.CHS()[0].List().size(), 6u);
  EXPECT_EQ(m.Gh(0).Count(), tc.targetDown ? 1 : 0);
  EXPECT_EQ(Log(g), "0-1 1 0 " + std::to_string(tc.sourceDown) + "\n3-0 0 " + std::to_string(tc.targetDown) + " " +
                        std::to_string(tc.stepsBefore + 1));
}

INSTANTIATE_TEST_SUITE_P(Cases, Completion,
                         ::testing::Values(CompletionCase{0, false, false, 5000},   // first move
                                           CompletionCase{2, false, false, 5000},   // third move
                                           CompletionCase{3, false, false, 2500},   // fourth
                                           CompletionCase{4, false, false, 2500},   // fifth
                                           CompletionCase{5, false, false, 1000},   // sixth
                                           CompletionCase{11, false, false, 1000},  // twelfth
                                           CompletionCase{2, true, false, 5010},
                                           CompletionCase{2, true, true, 5020}));

TEST_F(Completion, OneUndoGivesBackTheRunAndTheMoveThatCompletedIt) {
  MoveScene m;
  Lay(m, {2, true, true, 0});
  Game& g = m.game();
  const table_fixture::TableSnapshot before = table_fixture::Snap(g.Table());
  m.Tap(m.C(0, 0));
  ASSERT_TRUE(m.Settle());
  ASSERT_EQ(g.Actions().size(), 2u);

  m.controller().TableUndo();
  ASSERT_TRUE(m.Settle());

  EXPECT_EQ(table_fixture::Snap(g.Table()), before);
  EXPECT_EQ(g.Actions().size(), 0u);
  EXPECT_EQ(g.Scores(), 0);
  EXPECT_EQ(g.steps(), 2);
  EXPECT_EQ(g.Moves(), 1) << "undo never takes a move back";
  EXPECT_TRUE(m.scene.Data().IsUndo());
  // The cards are back where their columns lay them.
  for (int i = 0; i < 2; ++i)
    for (int k = 0; k < m.Gh(i).Count(); ++k) {
      const Card* c = m.Gh(i).Item(k);
      EXPECT_NEAR(m.At(*c).y, m.Gh(i).Pos(c).y, 1e-3);
    }
}

TEST_F(Completion, FillingTheEighthSlotWinsWithTheTimeBonus) {
  MoveScene m;
  Lay(m, {0, false, false, 0}, {{0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}});
  Game& g = m.game();
  g.SetTimesSet(400);
  // An open panel holds the clock at 400 s through the move's animations.
  m.scene.ui->Open(UIPanelType::confirm);

  m.controller().PushAll(m.C(0, 0));
  ASSERT_TRUE(m.scene.RunUntil(GameState::GameWin, 600));

  EXPECT_FALSE(g.Playing());
  EXPECT_EQ(g.Scores(), 5000 + 2500) << "run bonus plus 1 000 000 / 400 s";
  DataManager& data = m.scene.Data();
  const DataManager::Statistics* record = data.StatisticsOf(data.GameDifficult());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->GameWon(), 1);
  EXPECT_EQ(record->HightestScore(), 7500);
  EXPECT_EQ(data.RealWinCount(), 1);
  const auto& bar = m.scene.bar.calls;
  EXPECT_NE(std::find(bar.begin(), bar.end(), "hint off"), bar.end());
  EXPECT_EQ(bar.back(), "undo off");
  m.Frames(120);
  EXPECT_TRUE(m.controller().IsState(GameState::GameWin)) << "a won game waits for a new deal";
}

// A win left early (a new deal before its celebration ended) must not bring the win banner over
// the next game: its delayed call, its celebration and any late end callback are dropped.
TEST_F(Completion, AWinLeftEarlyDropsItsLateCallbacks) {
  struct Case {
    const char* name;
    int framesBeforeLeaving;  // -1: never left
    int celebrations;
    bool banner;
  };
  for (const Case& c : {Case{"stays", -1, 1, true}, Case{"left before the celebration", 30, 0, false},
                        Case{"left during the celebration", 90, 1, false}}) {
    SCOPED_TRACE(c.name);
    MoveScene m;
    Lay(m, {0, false, false, 0}, {{0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {3, 0}, {3, 1}});
    m.controller().PushAll(m.C(0, 0));
    ASSERT_TRUE(m.scene.RunUntil(GameState::GameWin, 600));
    eng::LogCapture log;
    if (c.framesBeforeLeaving >= 0) {
      m.Frames(c.framesBeforeLeaving);
      m.controller().NewRandomGame();
      ASSERT_FALSE(m.controller().IsState(GameState::GameWin));
    }
    m.Frames(240);
    if (c.framesBeforeLeaving >= 0 && m.scene.win.lastComplete) m.scene.win.lastComplete();
    m.Frames(2);
    EXPECT_EQ(m.scene.win.celebrations, c.celebrations);
    EXPECT_EQ(log.Contains("no win banner"), c.banner) << "the win screen follows only a win still shown";
  }
}

TEST(TimeBonus, IsAMillionOverTheWholeSeconds) {
  EXPECT_EQ(TimeBonus(400), 2500);
  EXPECT_EQ(TimeBonus(181.9f), 5524);
  EXPECT_EQ(TimeBonus(1), 1000000);
  EXPECT_EQ(TimeBonus(0.99f), 0);
  EXPECT_EQ(TimeBonus(0), 0);
}

// --- the clock ---

TEST(Clock, StartsWithTheFirstMoveAndStandsStillWhileAPanelIsOpen) {
  MoveScene m;
  m.Arrange({{{}, {}, {&m.C(3, 0)}}, {{}, {}, {&m.C(2, 1)}}});
  Game& g = m.game();
  m.Frames(60);
  EXPECT_EQ(g.TimesSet(), 0) << "no move yet";

  m.Tap(m.C(2, 1));
  ASSERT_TRUE(m.Settle());
  const float afterMove = g.TimesSet();
  EXPECT_GT(afterMove, 0) << "it runs during the move's animation";
  m.Frames(60);
  EXPECT_NEAR(g.TimesSet() - afterMove, 1.0f, 1e-3);

  m.scene.ui->Open(UIPanelType::confirm);
  ASSERT_TRUE(m.scene.ui->WhetherWindowDisplay());
  const float opened = g.TimesSet();
  m.Frames(60);
  EXPECT_EQ(g.TimesSet(), opened);
  m.scene.ui->Close();
  m.Frames(60);
  EXPECT_NEAR(g.TimesSet() - opened, 1.0f, 1e-3);
}

TEST(Clock, RunsAfterAnUndoEvenWithNoMoveCounted) {
  MoveScene m;
  m.Arrange({{{}, {}, {&m.C(3, 0)}}});
  m.scene.Data().SetIsUndo(true);
  m.Frames(60);
  EXPECT_NEAR(m.game().TimesSet(), 1.0f, 1e-3);
}

}  // namespace
