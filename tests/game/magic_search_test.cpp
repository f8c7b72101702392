// The magic wand's choice of buried cards on crafted tables.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "play/magic_search.h"
#include "table_fixture.h"

namespace {

using table_fixture::Ids;

// A card by rank, suit and copy at the table's difficulty.
struct Face {
  // With copy left out, {1, 0} means the first card of rank 1 and suit 0 in the deck.
  int rank, suit, copy = 0;
};
struct Column {
  // From the bottom of the column up: face-down cards, face-up cards that cannot move, then the
  // run that can. Each list is also written bottom to top.
  std::vector<Face> down, stuck, movable;
};
// (card id, target column) in the order the wand moves them.
using Moves = std::vector<std::pair<int, int>>;

struct Case {
  std::string name;
  int difficulty;
  std::array<Column, 6> columns;
  // Runs in parallel with expectedTargets: entry i of both describes move i, so the two lists must
  // have the same length.
  std::vector<Face> expectedCards;
  std::vector<int> expectedTargets;
};

Card& Find(TableModel& t, const Face& f) {
  // Counts the matches passed so far. For copy 1 the first match compares 0 with 1 and goes on,
  // and the second compares 1 with 1 and is returned. When nothing matches, the test is marked
  // failed and card 0 keeps the reference valid.
  int seen = 0;
  for (Card& c : t.AllCards())
    if (c.Number() == f.rank && c.Suit() == f.suit && seen++ == f.copy) return c;
  ADD_FAILURE() << "no copy " << f.copy << " of rank " << f.rank << " suit " << f.suit;
  return t.AllCards()[0];
}

void Lay(TableModel& t, const std::array<Column, 6>& columns) {
  for (int i = 0; i < 6; ++i) {
    GameHeap& gh = t.GHS()[i];
    for (const Face& f : columns[i].down) gh.PushByInit(Find(t, f));
    std::vector<Card*> stuck, movable;
    for (const Face& f : columns[i].stuck) stuck.push_back(&Find(t, f));
    for (const Face& f : columns[i].movable) movable.push_back(&Find(t, f));
    for (Card* c : stuck) c->SetFront(true);
    for (Card* c : movable) c->SetFront(true);
    if (!stuck.empty()) gh.Push(stuck);
    if (!movable.empty()) gh.Push(movable);
    // Catches a layout whose stuck cards join the movable run, which would give a larger count and
    // another table than the case describes.
    ASSERT_EQ(gh.CanMoveCount(), static_cast<int>(movable.size())) << "column " << i << " is not laid as meant";
  }
}

// Turns the pointers into ids and column numbers that compare by value. The table must be the one
// that was searched, because the moves point into it.
Moves Of(const MagicSearch& search, const TableModel& t) {
  Moves out;
  for (const ActionMagic::Move& m : search.moves()) out.emplace_back(m.card->GetId(), t.GetGameHeapIndex(m.to));
  return out;
}

// Suits at two suits: 0 and 1 (the deal decides which ids are which).
constexpr int A = 0, B = 1;

// The heads are sorted by rank, and place i is paired with place i + 3. The low head asks for a
// buried card of its own suit one rank higher, which goes to the partner's column. In the first
// case the 0 of suit 0 wants the 1 of suit 0: the copy in target column 3 is skipped, and the one
// in column 5 is taken.
TEST(MagicSearch, PairsLowHeadsWithHighOnesAndDigsOutTheNextRankOfTheirSuit) {
  // In the second case the sorted columns are 2, 5, 3, 1, 4, 0. Column 2 pairs with 1, and column
  // 3 with the empty column 0, so an empty column can be a target. Column 5 finds no buried 1 of
  // suit 2 and adds no move.
  const std::vector<Case> cases = {
      {"heads of ranks 0 to 5: 0 with the 3, 1 with the 4, 2 with the 5; the target column is never searched",
       2,
       {{{{{2, 1}, {5, 0, 1}}, {}, {{0, 0}}},
         {{{5, 1, 1}}, {}, {{1, 1}}},
         {{{5, 2, 1}}, {}, {{2, 2}}},
         {{{1, 0, 1}}, {}, {{3, 3}}},
         {{{4, 0, 1}}, {{3, 2}}, {{4, 3}}},
         {{{1, 0}}, {}, {{5, 3}}}}},
       {{1, 0}, {2, 1}, {3, 2}},
       {3, 4, 5}},
      {"heads sorted by rank with equal ranks in column order, empty columns last",
       2,
       {{{{}, {}, {}},
         {{{2, 1}}, {}, {{4, 3}}},
         {{{1, 0}}, {}, {{0, 0}}},
         {{}, {}, {{1, 1}}},
         {{}, {}, {{5, 2}}},
         {{}, {}, {{0, 2}}}}},
       {{1, 0}, {2, 1}},
       {1, 0}},
      {"a candidate identical to the target's end is passed over in every column; the next pair still digs",
       1,
       {{{{{1, A, 1}}, {}, {{0, A, 0}}},
         {{{4, A, 0}}, {}, {{1, B, 0}}},
         {{{4, A, 1}}, {}, {{1, B, 1}}},
         {{}, {}, {{2, A, 0}, {1, A, 0}}},
         {{{1, A, 2}}, {}, {{5, B, 0}}},
         {{{2, B, 0}}, {}, {{5, B, 1}}}}},
       {{2, B, 0}},
       {4}},
      {"a buried card is chosen once, even when two heads want it",
       2,
       {{{{}, {}, {{0, 0}}},
         {{}, {}, {{0, 0, 1}}},
         {{}, {}, {{5, 1}}},
         {{}, {}, {{5, 2}}},
         {{}, {}, {{5, 3}}},
         {{{1, 0}}, {}, {{4, 1}}}}},
       {{1, 0}},
       {2}},
      {"nothing to dig out: no move",
       2,
       {{{{{4, 2}}, {}, {{0, 0}}},
         {{{4, 3}}, {}, {{1, 1}}},
         {{{5, 0}}, {}, {{2, 2}}},
         {{}, {}, {{3, 3}}},
         {{}, {}, {{4, 0}}},
         {{}, {}, {{5, 1}}}}},
       {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TableModel t;
    // Comes before Lay, because Find looks cards up by the suits set here.
    t.SetCardsSuit(c.difficulty);
    Lay(t, c.columns);
    MagicSearch search;
    search.Search(t);
    Moves expected;
    for (size_t i = 0; i < c.expectedCards.size(); ++i)
      expected.emplace_back(Find(t, c.expectedCards[i]).GetId(), c.expectedTargets[i]);
    EXPECT_EQ(Of(search, t), expected);
    // Six columns make three pairs, and a pair gives at most one move.
    EXPECT_LE(search.moves().size(), 3u);
    // The working arrays are reused: a second search of the same table answers the same.
    search.Search(t);
    EXPECT_EQ(Of(search, t), expected);
  }
}

TEST(MagicSearch, TheHeadsAreOrderedByRankStablyWithEmptyColumnsLast) {
  TableModel t;
  t.SetCardsSuit(2);
  Lay(t, {{{{}, {}, {{3, 0}}}, {{}, {}, {}}, {{}, {}, {{1, 1}}}, {{}, {}, {{3, 2}}}, {{}, {}, {}}, {{}, {}, {{0, 3}}}}});
  MagicSearch search;
  // Runs the sorting step alone, without looking for buried cards.
  search.SetMoveCards(t);
  std::vector<int> columns, ranks;
  for (const auto& entry : search.heapCards()) {
    columns.push_back(t.GetGameHeapIndex(entry.heap));
    // An empty column has a null card. The -1 is just this test's mark for it and not a sort key,
    // since these columns come last.
    ranks.push_back(entry.card ? entry.card->Number() : -1);
  }
  // Columns 0 and 3 both end in a 3 and keep their order, as do the empty columns 1 and 4.
  EXPECT_EQ(columns, (std::vector<int>{5, 2, 0, 3, 1, 4}));
  EXPECT_EQ(ranks, (std::vector<int>{0, 1, 3, 3, -1, -1}));
}

}  // namespace
