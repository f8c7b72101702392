/*
 * Checks one column of the table, a GameHeap, which keeps its cards from bottom to top in three
 * lists: UnKnow lies face down, UnMove is face up but stuck, and CanMove is the run that may be
 * moved. Lay fills the three lists directly, in that order, and a test then pushes, removes,
 * inserts or turns cards and compares the lists by card id. The later tests attach a layout as
 * well and look at the group of stuck cards that a tap brings out.
 */
#include "core/game_heap.h"

#include <gtest/gtest.h>

#include "engine/image.h"
#include "engine/log.h"
#include "engine/node.h"
#include "fake_services.h"
#include "table_fixture.h"

namespace {

using table_fixture::FourSuitTable;
using table_fixture::Ids;

// Shares one four-suit table per test. Tests that need an untouched column for each case build a
// FourSuitTable of their own.
class GameHeapTest : public testing::Test {
 protected:
  // The same rank and suit exists in more than one copy; copy picks which, so that one card is
  // never laid in two places.
  Card& C(int rank, int suit, int copy = 0) { return t.C(rank, suit, copy); }
  std::vector<int> I(std::initializer_list<Card*> cards) { return Ids(std::vector<Card*>(cards)); }
  FourSuitTable t;
  // Refers into t, so t must stay declared before it.
  GameHeap& gh = t.table.GHS()[0];
};

TEST_F(GameHeapTest, CanPushTakesAnyCardOnAnEmptyColumnElseExactlyOneRankLower) {
  for (int rank = 0; rank < 6; ++rank) EXPECT_TRUE(gh.CanPush(C(rank, 2)));
  t.Lay(gh, {&C(0, 3)}, {}, {&C(3, 0)});
  struct Case {
    int rank, suit;
    bool accepted;
  };
  // On a rank 3 only rank 2 is taken, and its suit does not matter. The same rank, one higher and
  // two lower are refused.
  for (const Case c : {Case{2, 0, true}, Case{2, 1, true}, Case{3, 1, false}, Case{4, 0, false}, Case{1, 0, false}})
    EXPECT_EQ(gh.CanPush(C(c.rank, c.suit)), c.accepted) << c.rank << "/" << c.suit;
}

// The column holds 5 4 of suit 1. A 3 of suit 1 joins the run, while a 3 of suit 0 or a 2 of suit
// 1 starts a new run and sends the 5 and 4 to UnMove. Push does not ask CanPush: the 2 does not
// follow the 4, yet it is placed.
TEST_F(GameHeapTest, PushFreezesTheRunUnderAnotherSuitOrRankAndExtendsItOtherwise) {
  struct Case {
    int rank, suit;
    bool extends;
  };
  for (const Case c : {Case{3, 0, false}, Case{3, 1, true}, Case{2, 1, false}}) {
    FourSuitTable fresh;
    GameHeap& column = fresh.table.GHS()[0];
    Card& five = fresh.C(5, 1);
    Card& four = fresh.C(4, 1);
    Card& arriving = fresh.C(c.rank, c.suit, 1);
    fresh.Lay(column, {}, {}, {&five, &four});
    arriving.SetFront(true);
    column.Push(std::vector<Card*>{&arriving});
    EXPECT_EQ(arriving.gh(), &column);
    if (c.extends) {
      EXPECT_TRUE(column.UnMove().empty());
      EXPECT_EQ(Ids(column.CanMove()), Ids({&five, &four, &arriving}));
    } else {
      EXPECT_EQ(Ids(column.UnMove()), Ids({&five, &four}));
      EXPECT_EQ(Ids(column.CanMove()), Ids({&arriving}));
    }
  }
}

TEST_F(GameHeapTest, RemovingTheWholeRunRebuildsItFromTheTopOfTheUnmovableCards) {
  t.Lay(gh, {&C(0, 3)}, {&C(5, 0), &C(4, 1), &C(3, 1)}, {&C(1, 2)});
  // With the run gone, a new one is gathered downwards from the top stuck card: 3 and 4 share suit
  // 1 and go together, and the 5 of suit 0 ends it. The result is false because no face-down card
  // had to be turned.
  EXPECT_FALSE(gh.Remove(C(1, 2)));
  EXPECT_EQ(Ids(gh.UnMove()), I({&C(5, 0)}));
  EXPECT_EQ(Ids(gh.CanMove()), I({&C(4, 1), &C(3, 1)}));
  EXPECT_FALSE(C(0, 3).Front());
}

TEST_F(GameHeapTest, RemovingPartOfTheRunLeavesTheRestMovable) {
  t.Lay(gh, {&C(0, 3)}, {&C(5, 0)}, {&C(4, 1), &C(3, 1), &C(2, 1)});
  // Takes the named card and what lies on it, so the 2 leaves with the 3 and the 4 stays.
  EXPECT_FALSE(gh.Remove(C(3, 1)));
  EXPECT_EQ(Ids(gh.CanMove()), I({&C(4, 1)}));
  EXPECT_EQ(Ids(gh.UnMove()), I({&C(5, 0)}));
}

TEST_F(GameHeapTest, RemovingDownToFaceDownCardsTurnsTheTopUpAndTheLastCardLeavesItEmpty) {
  t.Lay(gh, {&C(0, 3), &C(1, 3)}, {}, {&C(4, 1)});
  // True reports that a face-down card was turned up, which happens only when no face-up card is
  // left. The emptied column below has nothing to turn and returns false.
  EXPECT_TRUE(gh.Remove(C(4, 1)));
  EXPECT_TRUE(C(1, 3).Front());
  EXPECT_EQ(Ids(gh.UnKnow()), I({&C(0, 3)}));
  EXPECT_EQ(Ids(gh.CanMove()), I({&C(1, 3)}));

  GameHeap& single = t.table.GHS()[1];
  t.Lay(single, {}, {}, {&C(2, 2)});
  EXPECT_FALSE(single.Remove(C(2, 2)));
  EXPECT_EQ(single.Count(), 0);
}

TEST_F(GameHeapTest, RemoveOfACardOutsideTheRunIsLoggedAndChangesNothing) {
  t.Lay(gh, {&C(0, 3)}, {&C(5, 0)}, {&C(4, 1)});
  eng::LogCapture log;
  // One card from the face-down list, one from the stuck list and one that is not in the column at
  // all.
  for (Card* c : {&C(0, 3), &C(5, 0), &C(2, 2)}) EXPECT_FALSE(gh.Remove(*c));
  EXPECT_EQ(log.Count("is not in the movable run"), 3u);
  EXPECT_EQ(gh.Count(), 3);
  EXPECT_EQ(Ids(gh.CanMove()), I({&C(4, 1)}));
}

TEST_F(GameHeapTest, RemoveByCompleteRebuildsTheRunBelowAsRemoveDoes) {
  std::vector<Card*> run;
  for (int rank = 5; rank >= 0; --rank) run.push_back(&C(rank, 2));
  GameHeap& stuck = t.table.GHS()[1];
  t.Lay(stuck, {&C(0, 3)}, {}, {&C(5, 0), &C(4, 1), &C(3, 1)});
  for (Card* c : run) c->SetFront(true);
  // The 5 of suit 2 does not follow the 3 of suit 1, so this push moves the three cards laid above
  // to UnMove. That gives the removal something to rebuild.
  stuck.Push(run);
  ASSERT_TRUE(stuck.CheakCanComplete());
  // The completed pile takes the cards before the column lets go of them, and RemoveByComplete
  // must work in that order.
  t.table.CHS()[0].Push(run);
  EXPECT_FALSE(stuck.RemoveByComplete());
  EXPECT_EQ(Ids(stuck.CanMove()), I({&C(4, 1), &C(3, 1)}));
  EXPECT_EQ(Ids(stuck.UnMove()), I({&C(5, 0)}));
  for (Card* c : run) EXPECT_EQ(c->gh(), nullptr);

  GameHeap& bare = t.table.GHS()[2];
  std::vector<Card*> run2;
  // The first copies already lie on a completed pile, so the second run uses the other copy of
  // each card.
  for (int rank = 5; rank >= 0; --rank) run2.push_back(&C(rank, 2, 1));
  t.Lay(bare, {&C(1, 3)}, {}, {});
  for (Card* c : run2) c->SetFront(true);
  bare.Push(run2);
  t.table.CHS()[1].Push(run2);
  // Only a face-down card is left under this run, so it is turned up and the result is true.
  EXPECT_TRUE(bare.RemoveByComplete());
  EXPECT_EQ(Ids(bare.CanMove()), I({&C(1, 3)}));
  EXPECT_TRUE(C(1, 3).Front());
}

TEST_F(GameHeapTest, CheakCanCompleteNeedsSixMovableCards) {
  // Six face-up cards lie here, but only five are movable, and the stuck one does not count
  // towards the run.
  t.Lay(gh, {}, {&C(0, 0)}, {&C(5, 1), &C(4, 1), &C(3, 1), &C(2, 1), &C(1, 1)});
  EXPECT_FALSE(gh.CheakCanComplete());
  C(0, 1).SetFront(true);
  gh.Push(std::vector<Card*>{&C(0, 1)});
  EXPECT_TRUE(gh.CheakCanComplete());
}

// A code is 4 times the card's place from the bottom, counted from 0 through the whole column,
// plus 1 for face down or 2 for face up. The third card, face up, gives 4 * 2 + 2 = 10.
TEST_F(GameHeapTest, PositionCodesNameEveryCardAndGetCardReadsThemBack) {
  t.Lay(gh, {&C(0, 3), &C(1, 3)}, {&C(5, 0), &C(2, 2)}, {&C(4, 1), &C(3, 1)});
  const std::pair<Card*, int> expected[] = {{&C(0, 3), 1},  {&C(1, 3), 5},  {&C(5, 0), 10},
                                            {&C(2, 2), 14}, {&C(4, 1), 18}, {&C(3, 1), 22}};
  for (const auto& [card, code] : expected) {
    EXPECT_EQ(gh.GetIndex(*card), code);
    EXPECT_EQ(gh.GetCard(code), card);
  }
  // 0, 3, 4 and 400 leave a remainder that is neither 1 nor 2. 2 and 6 ask for a face-up card
  // where a face-down one lies, 9 the reverse, and 26 is place 6 in a column of six.
  for (int code : {-1, 0, 3, 4, 2, 6, 9, 26, 400}) EXPECT_EQ(gh.GetCard(code), nullptr) << code;
  eng::LogCapture log;
  EXPECT_EQ(gh.GetIndex(C(5, 3)), -1);
  EXPECT_TRUE(log.Contains("erro"));
}

TEST_F(GameHeapTest, InsertPutsACardBackAtItsCode) {
  struct Case {
    int code;
    bool faceDown;
    std::vector<int> unKnow, unMove, canMove;
  };
  // The ids come from the fixture's table but are compared with cards of fresh tables, so a card's
  // id must depend on its rank, suit and copy alone.
  const int X = C(5, 3, 1).GetId();
  const int d0 = C(0, 3).GetId(), d1 = C(1, 3).GetId(), s = C(5, 0).GetId(), m4 = C(4, 1).GetId(), m3 = C(3, 1).GetId();
  const Case cases[] = {
      {1, true, {X, d0, d1}, {s}, {m4, m3}},
      {9, true, {d0, d1, X}, {s}, {m4, m3}},
      {10, false, {d0, d1}, {X, s}, {m4, m3}},
      {14, false, {d0, d1}, {s, X}, {m4, m3}},
      {18, false, {d0, d1}, {s, m4, X}, {m3}},
      {22, false, {d0, d1}, {s, m4, m3, X}, {}},
  };
  // Place and side are read from the code: 9 is 4 * 2 + 1, place 2 face down, on top of the two
  // face-down cards. A face-up card goes to UnMove and takes the run cards beneath it along: 18 is
  // place 4, between the 4 and the 3, so only the 3 stays movable.
  for (const auto& c : cases) {
    FourSuitTable fresh;
    GameHeap& column = fresh.table.GHS()[0];
    fresh.Lay(column, {&fresh.C(0, 3), &fresh.C(1, 3)}, {&fresh.C(5, 0)}, {&fresh.C(4, 1), &fresh.C(3, 1)});
    Card& card = fresh.C(5, 3, 1);
    ASSERT_TRUE(column.CanInsert(c.code));
    EXPECT_EQ(column.Insert(c.code, card), c.faceDown) << c.code;
    EXPECT_EQ(card.gh(), &column);
    EXPECT_EQ(Ids(column.UnKnow()), c.unKnow) << c.code;
    EXPECT_EQ(Ids(column.UnMove()), c.unMove) << c.code;
    EXPECT_EQ(Ids(column.CanMove()), c.canMove) << c.code;
  }
}

TEST_F(GameHeapTest, InsertRefusesCodesItCannotPlaceAndLogsThem) {
  t.Lay(gh, {&C(0, 3)}, {&C(5, 0)}, {&C(4, 1)});
  Card& x = C(2, 2);
  struct Case {
    int code;
    const char* message;
  };
  // The number after eee is the remainder of the code divided by 4, which C++ keeps negative for
  // -1. 13 is place 3 face down, but the column has one face-down card; 2 is place 0 face up,
  // below that card; 26 is place 6 in a column of three.
  for (const Case c : {Case{4, "eee0"}, Case{7, "eee3"}, Case{-1, "eee-1"}, Case{13, "outside the column"},
                       Case{2, "outside the column"}, Case{26, "outside the column"}}) {
    eng::LogCapture log;
    EXPECT_FALSE(gh.CanInsert(c.code));
    EXPECT_FALSE(gh.Insert(c.code, x));
    EXPECT_TRUE(log.Contains(c.message)) << c.code;
    EXPECT_EQ(gh.Count(), 3);
  }
}

TEST_F(GameHeapTest, RemoveByMagicTakesOnlyBuriedCards) {
  t.Lay(gh, {&C(0, 3), &C(1, 3)}, {&C(5, 0)}, {&C(4, 1)});
  EXPECT_TRUE(gh.RemoveByMagic(C(0, 3)));
  EXPECT_TRUE(C(0, 3).Front());
  // False has two meanings here: the stuck 5 is taken out without being a face-down card, while
  // the movable 4 below is refused and stays.
  EXPECT_FALSE(gh.RemoveByMagic(C(5, 0)));
  EXPECT_FALSE(gh.RemoveByMagic(C(4, 1)));
  EXPECT_EQ(Ids(gh.UnKnow()), I({&C(1, 3)}));
  EXPECT_TRUE(gh.UnMove().empty());
  EXPECT_EQ(Ids(gh.CanMove()), I({&C(4, 1)})) << "the movable run is not rebuilt";
}

// FilpTop(true) turns the top face-down card up and needs a column with no face-up card.
// FilpTop(false) turns the face-up card down and needs it to be the only one, so the column with
// two refuses.
TEST_F(GameHeapTest, FilpTopTurnsOnlyWhenTheColumnHasThatShape) {
  t.Lay(gh, {&C(0, 3), &C(1, 3)}, {}, {&C(4, 1)});
  EXPECT_FALSE(gh.FilpTop(true)) << "a face-up card lies on top";
  EXPECT_TRUE(gh.FilpTop(false));
  EXPECT_EQ(Ids(gh.UnKnow()), I({&C(0, 3), &C(1, 3), &C(4, 1)}));
  EXPECT_FALSE(C(4, 1).Front());
  EXPECT_TRUE(gh.FilpTop(true));
  EXPECT_EQ(Ids(gh.CanMove()), I({&C(4, 1)}));
  GameHeap& two = t.table.GHS()[1];
  t.Lay(two, {}, {}, {&C(5, 2), &C(4, 2)});
  EXPECT_FALSE(two.FilpTop(false));
}

class ShownGroupTest : public GameHeapTest {
 protected:
  void SetUp() override {
    gh.Attach(nullptr, &layout, nullptr);
    // Five stuck cards whose ranks run on without a gap, but whose suit changes between the 4 and
    // the 3, so it is the suit that splits them into two groups.
    t.Lay(gh, {&C(0, 3)}, {&C(5, 1), &C(4, 1), &C(3, 0), &C(2, 0), &C(1, 0)}, {&C(4, 2)});
    layout.layout = 2;
  }
  fakes::ManualLayout layout;
};

TEST_F(ShownGroupTest, ATapShowsTheSameSuitStretchAroundTheCard) {
  struct Case {
    Card* tapped;
    std::vector<int> shown;
  };
  const Case cases[] = {{&C(5, 1), I({&C(5, 1), &C(4, 1)})},
                        {&C(4, 1), I({&C(5, 1), &C(4, 1)})},
                        {&C(2, 0), I({&C(3, 0), &C(2, 0), &C(1, 0)})},
                        {&C(1, 0), I({&C(3, 0), &C(2, 0), &C(1, 0)})},
                        {&C(0, 3), {}},
                        {&C(4, 2), {}},
                        {nullptr, {}}};
  for (const auto& c : cases) {
    // Closes the group left open by the previous case; otherwise the tap below would close it
    // instead of opening one.
    gh.SetUnMoveShow(nullptr);
    gh.SetUnMoveShow(c.tapped);
    EXPECT_EQ(Ids(gh.UnMoveShow()), c.shown);
    EXPECT_EQ(gh.IsUnMoveShow(), !c.shown.empty());
  }
}

TEST_F(ShownGroupTest, ASecondTapClosesItAndPortraitNeverOpensIt) {
  gh.SetUnMoveShow(&C(2, 0));
  ASSERT_TRUE(gh.IsUnMoveShow());
  // The second tap lands on another card of the same group, and the group still closes.
  gh.SetUnMoveShow(&C(3, 0));
  EXPECT_FALSE(gh.IsUnMoveShow());
  for (int portrait : {0, 1}) {
    layout.layout = portrait;
    gh.SetUnMoveShow(&C(2, 0));
    EXPECT_FALSE(gh.IsUnMoveShow());
  }
}

TEST_F(ShownGroupTest, ColoursGreyTheCardsThatCannotMoveOrAreNotShown) {
  eng::Node root("root");
  for (Card& card : t.table.AllCards()) {
    eng::Node* node = root.AddChild("card");
    // The colour is read from the card's image, so each card gets a node with an Image before it
    // is attached.
    node->AddComponent<eng::Image>();
    card.Attach(*node);
  }
  const auto grey = [](Card& c) { return c.image()->color() == eng::Color::Gray(); };
  gh.SetCardColor();
  for (Card* c : gh.UnMove()) EXPECT_TRUE(grey(*c));
  EXPECT_FALSE(grey(C(4, 2)));

  gh.SetUnMoveShow(&C(2, 0));
  // The order matters: SetCardColor paints by the group open at that moment. While one is shown,
  // even the movable 4 of suit 2 turns grey.
  gh.SetCardColor();
  EXPECT_TRUE(grey(C(5, 1)));
  EXPECT_TRUE(grey(C(4, 1)));
  EXPECT_FALSE(grey(C(3, 0)));
  EXPECT_FALSE(grey(C(1, 0)));
  EXPECT_TRUE(grey(C(4, 2)));

  gh.SetUnMoveShow(&C(2, 0));
  EXPECT_FALSE(gh.IsUnMoveShow());
  EXPECT_TRUE(grey(C(3, 0))) << "closing recolours";
  EXPECT_FALSE(grey(C(4, 2)));
}

}  // namespace
