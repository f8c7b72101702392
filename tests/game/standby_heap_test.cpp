/*
 * Exercises the stock pile that deals one card onto each of six columns, first on bare table data
 * and then in a running app. The data tests deal with Pop, take the deal back with UndoPush, and
 * compare snapshots of the whole table to show that an undo restores it and a refused undo leaves
 * it alone. The animation tests check where the card nodes end up and when the callback comes. In
 * MoveToGameHeap's case Pop has to come first, since the animation only shows a deal the data
 * already holds.
 */
#include "core/standby_heap.h"

#include <gtest/gtest.h>

#include "animated_table.h"
#include "engine/log.h"
#include "table_fixture.h"

namespace {

using table_fixture::FourSuitTable;
using table_fixture::Snap;

// Columns whose top cards the pile's cards extend (columns 0 and 1), freeze (2 and 3) or land on
// an empty column (4 and 5), so that the deal changes every kind of movable run.
class StandbyHeapTest : public testing::Test {
 protected:
  void SetUp() override {
    t.Lay(gh(0), {&t.C(0, 3)}, {}, {&t.C(5, 1)});
    t.Lay(gh(1), {}, {&t.C(5, 0)}, {&t.C(3, 2)});
    t.Lay(gh(2), {&t.C(1, 3)}, {}, {&t.C(4, 0), &t.C(3, 0)});
    t.Lay(gh(3), {}, {}, {&t.C(2, 1)});
    // Pairs of rank and suit; entry i lands on column i. The 4 of suit 1 goes onto the 5 of suit 1
    // in column 0 and extends it, while the 2 of suit 1 goes onto the 3 of suit 0 in column 2 and
    // freezes it.
    const int dealt[][2] = {{4, 1}, {2, 2}, {2, 1}, {1, 0}, {5, 2}, {0, 2}};
    for (const auto& [rank, suit] : dealt) sh.Push(t.C(rank, suit, 1));
  }
  GameHeap& gh(int i) { return t.table.GHS()[i]; }
  FourSuitTable t;
  StandbyHeap& sh = t.table.SHS()[0];
};

TEST_F(StandbyHeapTest, PopDealsCardIFaceUpOntoColumnI) {
  EXPECT_TRUE(sh.List()[0]->InStandby());
  sh.Pop(t.table.GHS());
  EXPECT_TRUE(sh.IsNull());
  ASSERT_EQ(sh.List().size(), 6u) << "the pile keeps its cards so the deal can be undone";
  for (int i = 0; i < 6; ++i) {
    Card* card = sh.List()[i];
    EXPECT_TRUE(card->Front());
    EXPECT_EQ(card->gh(), &gh(i));
    EXPECT_EQ(gh(i).Top(), card);
    EXPECT_EQ(card->sh(), &sh);
    EXPECT_FALSE(card->InStandby());
  }
  // In column 0 the 5 and the 4 share a suit, so both can move. In column 2 the run of 4 and 3 is
  // blocked by another suit, which leaves only the dealt card.
  EXPECT_EQ(gh(0).CanMoveCount(), 2);
  EXPECT_EQ(gh(2).CanMoveCount(), 1);
}

TEST_F(StandbyHeapTest, UndoPushRightAfterPopRestoresTheColumnsExactly) {
  const auto before = Snap(t.table);
  sh.Pop(t.table.GHS());
  ASSERT_TRUE(sh.UndoPush(t.table.GHS()));
  EXPECT_EQ(Snap(t.table), before);
  EXPECT_TRUE(sh.List()[0]->InStandby());
}

TEST_F(StandbyHeapTest, UndoPushRefusesWhenADealtCardIsCovered) {
  sh.Pop(t.table.GHS());
  Card& cover = t.C(1, 1);
  cover.SetFront(true);
  gh(0).Push(std::vector<Card*>{&cover});
  // Taken after the cover is laid, so the comparison shows that one covered column stops the undo
  // for the other five as well.
  const auto before = Snap(t.table);
  eng::LogCapture log;
  EXPECT_FALSE(sh.UndoPush(t.table.GHS()));
  EXPECT_TRUE(log.Contains("no longer on top"));
  EXPECT_EQ(Snap(t.table), before);
}

// The pile's animations in a running app, on a dealt table.
class StandbyHeapAnimationTest : public testing::Test {
 protected:
  void SetUp() override { t.DealAtRest(); }
  StandbyHeap& pile(int i) { return t.game->SHS()[i]; }
  AnimatedTable t;
  int called = 0;
};

TEST_F(StandbyHeapAnimationTest, MoveToHeapShowsTheBacksAndCallsBackAtOnceOrAfterTheCardsArrive) {
  for (Card* card : pile(1).List()) {
    card->SetFront(false);
    card->SetColorGray(true);
    card->node()->SetParent(t.game->GameFront());
    card->node()->set_local_position({0, 0, 0});
  }
  pile(1).MoveToHeap(false, [this] { ++called; });
  EXPECT_EQ(called, 1);
  EXPECT_EQ(NodeViolations(*t.game), "");

  for (Card* card : pile(0).List()) card->node()->SetParent(t.game->GameFront());
  pile(0).MoveToHeap(true, [this] { ++called; });
  // The callback must fall between 0.05 s and about 0.15 s after the flight time, so the nodes can
  // be checked in the gap before it.
  t.Play(Card::moveTime + 0.05f);
  EXPECT_EQ(called, 1);
  EXPECT_EQ(NodeViolations(*t.game), "") << "the cards are home before the callback";
  t.Play(0.1f);
  EXPECT_EQ(called, 2);
  const std::vector<Card*>& cards = pile(0).List();
  for (size_t i = 1; i < cards.size(); ++i)
    EXPECT_LT(cards[i - 1]->node()->SiblingIndex(), cards[i]->node()->SiblingIndex()) << "list order is drawing order";
}

TEST_F(StandbyHeapAnimationTest, MoveToGameHeapReLaysTheColumnsAndDrawsTheNewCardsOnTop) {
  StandbyHeap& sh = *t.game->GetStandbyHeap();
  sh.Pop(t.game->GHS());
  sh.MoveToGameHeap([this] { ++called; });
  t.harness.Frames(1);
  for (Card* card : sh.List()) EXPECT_EQ(card->node()->parent(), t.game->GameFront()) << "in flight above the table";
  t.Play(Card::moveTime - 0.05f);
  EXPECT_EQ(called, 0);
  t.Play(0.1f);
  EXPECT_EQ(called, 1);
  for (GameHeap& gh : t.game->GHS()) gh.SetCardFilp(false);
  EXPECT_EQ(NodeViolations(*t.game), "");
}

}  // namespace
