// The hint list of crafted tables: its groups, their order and what is left out.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "play/hint_list.h"
#include "table_fixture.h"

namespace {

using table_fixture::FourSuitTable;
using table_fixture::IdOf;

// Rank comes first: {3, 1} is rank 3 of suit 1, copy 0, and a third number picks the other copy.
struct Face {
  int rank, suit, copy = 0;
};
// One column: how many face-down cards (any that no case uses), then the unmovable and movable
// face-up cards.
struct Column {
  // Together the columns of one table may ask for at most four of these, the length of kFillers.
  int down = 0;
  std::vector<Face> stuck, movable;
};
// (card id, target column) in hint order.
using Hints = std::vector<std::pair<int, int>>;

struct Case {
  std::string name;
  std::array<Column, 6> columns;
  Hints expected;
};

// Face-down filler: the copies of ranks 5 and 4 of suit 3, which no case lays face up.
constexpr int kFillers[] = {5, 11, 4, 10};

// Lays each column from the bottom up: fillers face down, then the stuck cards, then the movable
// run. The filler index runs on across the columns, so no filler is used twice.
void Lay(FourSuitTable& t, const std::array<Column, 6>& columns) {
  int filler = 0;
  for (int i = 0; i < 6; ++i) {
    GameHeap& gh = t.table.GHS()[i];
    for (int k = 0; k < columns[i].down; ++k) gh.PushByInit(t.table.AllCards()[kFillers[filler++]]);
    std::vector<Card*> stuck, movable;
    for (const Face& f : columns[i].stuck) stuck.push_back(&t.C(f.rank, f.suit, f.copy));
    for (const Face& f : columns[i].movable) movable.push_back(&t.C(f.rank, f.suit, f.copy));
    for (Card* c : stuck) c->SetFront(true);
    for (Card* c : movable) c->SetFront(true);
    if (!stuck.empty()) gh.Push(stuck);
    if (!movable.empty()) gh.Push(movable);
    // Proves that the stuck cards really end the movable run, or a case would test another table
    // than it describes. In a helper ASSERT_EQ only leaves Lay(); the calling test goes on.
    ASSERT_EQ(gh.CanMoveCount(), static_cast<int>(movable.size())) << "column " << i << " is not laid as meant";
  }
}

// Keeps the list's order, which the tests compare. The table must be the one the hints were built
// from, since a column of another table has index -1.
Hints Of(const HintList& list, const TableModel& table) {
  Hints out;
  for (const HintAction& h : list.hintActions()) out.emplace_back(h.card->GetId(), table.GetGameHeapIndex(h.heap));
  return out;
}

TEST(HintList, OrdersTheUsefulMovesByGroupThenTargetThenSource) {
  // In the first case the run 3 to 0 of suit 1 goes onto column 0's 5 and 4 of that suit and
  // completes it, so it leads. The 3 of suit 2 onto its own suit's 4 in column 2 follows. The
  // moves onto other suits come last, by target: column 0, then column 2. In the fourth case moves
  // into the empty column 0 come after all others, and only for runs with a face-down card beneath
  // them.
  const std::vector<Case> cases = {
      {"the completing move comes before the same-suit moves",
       {{{1, {}, {{5, 1}, {4, 1}}}, {1, {}, {{3, 1}, {2, 1}, {1, 1}, {0, 1}}}, {1, {}, {{4, 2}}},
         {1, {}, {{3, 2}}}, {0, {}, {{1, 3}}}, {0, {}, {{1, 0}}}}},
       {{IdOf(3, 1), 0}, {IdOf(3, 2), 2}, {IdOf(3, 2), 0}, {IdOf(3, 1), 2}}},
      {"one source onto two equal ends comes in target order",
       {{{0, {}, {{4, 0}}}, {0, {}, {{4, 0, 1}}}, {0, {}, {{3, 0}}}, {0, {}, {{1, 3}}}, {0, {}, {{1, 3, 1}}},
         {0, {}, {{1, 1}}}}},
       {{IdOf(3, 0), 0}, {IdOf(3, 0), 1}}},
      {"a run lying on the next rank goes only onto its own suit",
       {{{0, {{4, 1}}, {{3, 0}}}, {0, {}, {{4, 2}}}, {0, {}, {{4, 0}}}, {0, {}, {{1, 3}}}, {0, {}, {{1, 3, 1}}},
         {0, {}, {{1, 1}}}}},
       {{IdOf(3, 0), 2}}},
      {"buried runs go into the first empty column, whole-column runs do not",
       {{{0, {}, {}}, {1, {}, {{4, 0}}}, {1, {}, {{2, 1}}}, {0, {}, {{5, 3, 1}}}, {0, {}, {{0, 3}}},
         {0, {}, {{3, 3, 1}}}}},
       {{IdOf(3, 3, 1), 1}, {IdOf(4, 0), 3}, {IdOf(2, 1), 5}, {IdOf(4, 0), 0}, {IdOf(2, 1), 0}}},
      {"part of a run that a third column can finish comes last",
       {{{0, {}, {{5, 0}, {4, 0}}}, {0, {}, {{4, 0, 1}, {3, 0}, {2, 0}}}, {0, {}, {{1, 0}, {0, 0}}},
         {0, {}, {{0, 3}}}, {0, {}, {{0, 3, 1}}}, {0, {}, {{0, 1}}}}},
       {{IdOf(1, 0), 1}, {IdOf(3, 0), 0}}},
      {"part of a run that ends in rank 0 completes and comes first",
       {{{0, {}, {{5, 0}, {4, 0}}}, {0, {}, {{4, 0, 1}, {3, 0}, {2, 0}, {1, 0}, {0, 0}}}, {0, {}, {{0, 3}}},
         {0, {}, {{0, 3, 1}}}, {0, {}, {{0, 1}}}, {0, {}, {{0, 2}}}}},
       {{IdOf(3, 0), 0}}},
      {"part of a run that nothing can finish is no hint",
       {{{0, {}, {{5, 0}, {4, 0}}}, {0, {}, {{4, 0, 1}, {3, 0}, {2, 0}}}, {0, {}, {{0, 1, 1}}},
         {0, {}, {{0, 3}}}, {0, {}, {{0, 3, 1}}}, {0, {}, {{0, 1}}}}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FourSuitTable t;
    Lay(t, c.columns);
    HintList list;
    list.UpdateHints(t.table);
    EXPECT_EQ(Of(list, t.table), c.expected);
    // A rebuild starts from nothing: the same table gives the same list.
    list.UpdateHints(t.table);
    EXPECT_EQ(Of(list, t.table), c.expected);
  }
}

// Calls the static check directly, with no hint list built. For rank 3 of suit 2 it needs ranks 2,
// 1 and 0 of that suit, from one column or from several.
TEST(HintList, FindCanCompleteFollowsTheRanksDownToZeroAcrossColumns) {
  struct Row {
    std::string name;
    std::array<Column, 6> columns;
    Face card;
    bool expected;
  };
  // Rows name only the columns they need; the rest of the array is value-initialized to empty
  // columns, which Lay() leaves bare. In the gap row rank 2 is found but no rank 1, so the 0 does
  // not help.
  const std::vector<Row> rows = {
      {"one column holds the rest", {{{0, {}, {{3, 2}}}, {0, {}, {{2, 2}, {1, 2}, {0, 2}}}}}, {3, 2}, true},
      {"two columns hold it together",
       {{{0, {}, {{3, 2}}}, {0, {}, {{2, 2}, {1, 2}}}, {0, {}, {{0, 2}}}}}, {3, 2}, true},
      {"a run of another suit does not count", {{{0, {}, {{3, 2}}}, {0, {}, {{2, 1}, {1, 1}, {0, 1}}}}}, {3, 2},
       false},
      {"a gap in the ranks ends it", {{{0, {}, {{3, 2}}}, {0, {}, {{2, 2}}}, {0, {}, {{0, 2}}}}}, {3, 2}, false},
      {"the card's own column does not count", {{{0, {{2, 2}}, {{3, 2}}}}}, {3, 2}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    FourSuitTable t;
    Lay(t, r.columns);
    EXPECT_EQ(HintList::FindCanComplete(t.table, t.C(r.card.rank, r.card.suit, r.card.copy)), r.expected);
  }
}

}  // namespace
