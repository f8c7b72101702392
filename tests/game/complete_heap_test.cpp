#include "core/complete_heap.h"

#include <gtest/gtest.h>

#include "table_fixture.h"

namespace {

using table_fixture::FourSuitTable;
using table_fixture::Ids;

TEST(CompleteHeapTest, IsFullOnlyWithExactlySixCards) {
  FourSuitTable t;
  CompleteHeap& ch = t.table.CHS()[0];
  for (int held = 0; held <= 6; ++held) {
    ch.Clear();
    std::vector<Card*> cards;
    for (int rank = 5; rank > 5 - held; --rank) cards.push_back(&t.C(rank, 0));
    ch.Push(cards);
    EXPECT_EQ(ch.IsNull(), held != 6) << held;
  }
}

TEST(CompleteHeapTest, PushTakesTheRunOffItsColumnAndPopPutsItBackOnTop) {
  FourSuitTable t;
  GameHeap& gh = t.table.GHS()[3];
  std::vector<Card*> run;
  for (int rank = 5; rank >= 0; --rank) run.push_back(&t.C(rank, 1));
  t.Lay(gh, {&t.C(0, 3)}, {}, {&t.C(3, 2)});
  for (Card* c : run) c->SetFront(true);
  gh.Push(run);
  CompleteHeap& ch = t.table.CHS()[2];
  ch.Push(run);
  gh.RemoveByComplete();
  for (Card* c : run) EXPECT_EQ(c->gh(), nullptr);
  EXPECT_FALSE(ch.IsNull());

  ch.Pop(gh);
  EXPECT_TRUE(ch.List().empty());
  EXPECT_EQ(Ids(gh.CanMove()), Ids(run));
  EXPECT_EQ(Ids(gh.UnMove()), Ids({&t.C(3, 2)}));
  for (Card* c : run) EXPECT_EQ(c->gh(), &gh);
}

}  // namespace
