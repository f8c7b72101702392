/*
 * Checks where a column's cards lie, first as bare arithmetic and then on real nodes. The first
 * tests feed counts of face-down, stuck and movable cards to ColumnOffset and compare the depths
 * below the column's spot. The live table tests then require GameHeap::Pos to turn the same
 * offsets into node positions, downward being negative y. The last group lets ResetCardPos carry
 * scattered cards back, with and without animation, and checks when callbacks arrive and what a
 * layout change does to cards still in flight.
 */
#include "core/column_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "animated_table.h"
#include "live_table.h"
#include "play/action_complete.h"
#include "table_fixture.h"

namespace {

using table_fixture::FourSuitTable;

// Card height 100; the space chosen so that the available depth is 400 (portrait) or 200
// (landscape).
constexpr ColumnSpace kPortrait{false, 100, 1000, 0};
constexpr ColumnSpace kLandscape{true, 100, 1000, -120};

// The offsets of every card of the column, bottom first, then of the next card.
std::vector<float> Offsets(const ColumnShape& shape, const ColumnSpace& space) {
  // The loop runs one past the last card, so the result holds count + 1 offsets. The extra one is
  // where the next card would land; an empty column therefore gives the single offset 0.
  std::vector<float> offsets;
  const int count = shape.faceDown + shape.stuck + shape.movable;
  for (int i = 0; i <= count; ++i) offsets.push_back(ColumnOffset(shape, space, i));
  return offsets;
}

struct LayoutCase {
  const char* what;
  ColumnShape shape;
  ColumnSpace space;
  // The last card's offset is therefore the second value from the end, and that is the one that
  // must not pass the available depth.
  std::vector<float> expected;  // every card bottom first, then the next card
};

// The two depths are asserted first because the expected numbers below are worked out from 400 and
// 200; with another depth every squeezed case would fail for a misleading reason.
TEST(ColumnOffsetTest, EveryCaseGivesTheWholeColumn) {
  ASSERT_FLOAT_EQ(AvailableDepth(kPortrait), 400);
  ASSERT_FLOAT_EQ(AvailableDepth(kLandscape), 200);
  // With cards 100 high, a face-up step with room is 33 and a portrait face-down step 15.5. In {4,
  // 6, 6} the 12 face-up cards take 11 x 33 = 363, leaving 37 for four face-down steps of 9.25.
  // With {4, 7, 6} the face-down steps stop at 8.3 and the others get (400 - 33.2) / 12 = 30.5667.
  // In landscape {2, 4, 3} the run starts at 200 - 66 = 134, so the stuck cards step by (134 - 16)
  // / 4 = 29.5.
  const LayoutCase cases[] = {
      {"empty column", {0, 0, 0}, kPortrait, {0}},
      {"portrait with room: 4 down, 1 up", {4, 0, 1}, kPortrait, {0, 15.5f, 31, 46.5f, 62, 95}},
      {"portrait, the face-down cards share what the run leaves",
       {4, 6, 6},
       kPortrait,
       {0, 9.25f, 18.5f, 27.75f, 37, 70, 103, 136, 169, 202, 235, 268, 301, 334, 367, 400, 433}},
      {"portrait, everything squeezed: the top card lands at the available depth",
       {4, 7, 6},
       kPortrait,
       {0, 8.3f, 16.6f, 24.9f, 33.2f, 63.7667f, 94.3333f, 124.9f, 155.4667f, 186.0333f, 216.6f, 247.1667f,
        277.7333f, 308.3f, 338.8667f, 369.4333f, 400, 430.5667f}},
      {"landscape, the run keeps its step and the unmovable cards share the rest",
       {2, 4, 3},
       kLandscape,
       {0, 8, 16, 45.5f, 75, 104.5f, 134, 167, 200, 233}},
      {"landscape, a single movable card lies at the available depth",
       {2, 6, 1},
       kLandscape,
       {0, 8, 16, 46.6667f, 77.3333f, 108, 138.6667f, 169.3333f, 200, 233}},
      {"landscape, unmovable cards squeezed and the run spread down to the available depth",
       {2, 8, 3},
       kLandscape,
       {0, 8, 16, 31, 46, 61, 76, 91, 106, 121, 136, 168, 200, 232}},
      {"landscape, all face-up cards share the depth",
       {2, 11, 3},
       kLandscape,
       {0, 8, 16, 30.1538f, 44.3077f, 58.4615f, 72.6154f, 86.7692f, 100.9231f, 115.0769f, 129.2308f,
        143.3846f, 157.5385f, 171.6923f, 185.8462f, 200, 214.1538f}},
      {"landscape shown group: open steps shrink to fit",
       {2, 8, 3, 2, 3},
       kLandscape,
       {0, 8, 16, 24, 52.8f, 81.6f, 110.4f, 139.2f, 168, 176, 184, 192, 200, 208}},
      {"landscape shown group at the top of the unmovable cards under one movable card",
       {2, 8, 1, 7, 1},
       kLandscape,
       {0, 8, 16, 35.6667f, 55.3333f, 75, 94.6667f, 114.3333f, 134, 167, 200, 219.6667f}},
  };
  for (const auto& c : cases) {
    // The sizes are asserted before the loop indexes both vectors, so a case with a missing number
    // stops here instead of reading past the end.
    const std::vector<float> got = Offsets(c.shape, c.space);
    ASSERT_EQ(got.size(), c.expected.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-3) << c.what << ", card " << i;
  }
}

TEST(ColumnOffsetTest, ShapesThatLeaveNoStepToShareStayFinite) {
  // Face-down cards alone deeper than the room, and a face-up card missing from the run: the
  // shares fall back to the face-up step instead of dividing by zero.
  const ColumnShape shapes[] = {{60, 0, 1}, {60, 0, 0}, {60, 1, 0}, {30, 12, 0}};
  // Both spaces are needed: at the squeezed face-down steps above, 30 cards take 30 x 8 = 240 in
  // landscape, more than its 200, but 30 x 8.3 = 249 in portrait, which still fits in 400.
  for (const ColumnSpace& space : {kPortrait, kLandscape})
    for (const ColumnShape& shape : shapes)
      for (float offset : Offsets(shape, space)) EXPECT_TRUE(std::isfinite(offset));
}

TEST(ColumnShapeTest, ShapeOfCountsTheListsAndPlacesTheShownGroup) {
  FourSuitTable t;
  fakes::ManualLayout landscape;
  landscape.layout = 2;
  GameHeap& gh = t.table.GHS()[0];
  gh.Attach(nullptr, &landscape, nullptr);
  // The stuck list holds a lone rank 2 of suit 1 below a 5-4-3 of suit 0. Naming the middle card,
  // the 4, must select the whole 5-4-3, so the group starts at index 1 of the stuck list, not of
  // the column, and counts 3.
  t.Lay(gh, {&t.C(0, 3)}, {&t.C(2, 1), &t.C(5, 0), &t.C(4, 0), &t.C(3, 0)}, {&t.C(1, 2)});
  gh.SetUnMoveShow(&t.C(4, 0));
  const ColumnShape shape = ShapeOf(gh);
  EXPECT_EQ(shape.faceDown, 1);
  EXPECT_EQ(shape.stuck, 4);
  EXPECT_EQ(shape.movable, 1);
  EXPECT_EQ(shape.shownFirst, 1);
  EXPECT_EQ(shape.shownCount, 3);
}

// The live table in portrait: 540 x 960 and the slot (card) size of the portrait geometry.
class ColumnPosTest : public testing::Test {
 protected:
  void SetUp() override {
    live.game->Init();
    // Follows Init so that the tests read column spots and card sizes of layout 0, portrait.
    live.layout.Change(0);
  }
  GameHeap& Column(int i) { return live.game->GHS()[i]; }
  LiveTable live;
};

TEST_F(ColumnPosTest, PosIsTheColumnsSpotMovedDownByTheOffset) {
  GameHeap& gh = Column(2);
  const eng::Vec3 at = gh.node()->local_position();
  EXPECT_EQ(gh.Pos(nullptr), at) << "an empty column's next card lies on its own spot";
  const float H = live.game->CardSize().y;
  ASSERT_GT(H, 0);
  for (int id : {0, 1, 2, 3}) gh.PushByInit(live.game->AllCards()[id]);
  gh.PushByInit(live.game->AllCards()[4]);
  gh.FilpTop(true);
  // Fractions of the card height: four face-down cards step by 0.155 each, which puts the face-up
  // fifth at 0.62. The next card lies a face-up step of 0.33 further down, at 0.95.
  const float expected[] = {0, 0.155f, 0.31f, 0.465f, 0.62f};
  for (int i = 0; i < 5; ++i) {
    const eng::Vec3 p = gh.Pos(gh.Item(i));
    EXPECT_FLOAT_EQ(p.x, at.x);
    EXPECT_NEAR(p.y, at.y - expected[i] * H, 1e-3) << "card " << i;
  }
  EXPECT_NEAR(gh.Pos(nullptr).y, at.y - 0.95f * H, 1e-3);
  EXPECT_NEAR(gh.Pos(&live.game->AllCards()[40]).y, at.y - 0.95f * H, 1e-3) << "a foreign card goes next";
}

TEST_F(ColumnPosTest, PosFollowsTheLayoutTheScreenAndTheCardHeight) {
  GameHeap& gh = Column(0);
  live.game->SetCardsSuit();
  // Thirty face-up cards are far more than either layout has room for at full steps, so the
  // squeezed branches are reached in both.
  for (int id = 0; id < 30; ++id) {
    Card& card = live.game->AllCards()[id];
    card.SetFront(true);
    gh.Push(std::vector<Card*>{&card});
  }
  for (int layout : {0, 2}) {
    live.layout.Change(layout);
    const eng::Vec3 at = gh.node()->local_position();
    // Built from the live column's own spot and card height after the layout change, so stale
    // sizes in Pos would show up as a difference.
    const ColumnSpace space{layout >= 2, live.game->CardSize().y, LiveTable::kScreenHeight, at.y};
    for (int i = 0; i <= gh.Count(); ++i)
      EXPECT_NEAR(gh.Pos(gh.Item(i)).y, at.y - ColumnOffset(ShapeOf(gh), space, i), 1e-3) << layout << " " << i;
    EXPECT_NEAR(gh.Pos(gh.Top()).y, at.y - AvailableDepth(space), 1e-3) << "a long run is squeezed to the bottom";
  }
}

// Re-laying columns in a running app.
class ResetCardPosTest : public testing::Test {
 protected:
  // Scatters the cards of column `i` on the front layer, away from their places.
  GameHeap& Scattered(int i) {
    GameHeap& gh = t.game->GHS()[i];
    // Just the nodes are moved. The column's card list stays as it was, and that list is what
    // ResetCardPos has to restore the nodes from.
    for (int k = 0; k < gh.Count(); ++k) {
      eng::Node* node = gh.Item(k)->node();
      node->SetParent(t.game->GameFront());
      node->set_local_position({-200.0f + 40 * k, 300, 0});
    }
    return gh;
  }
  AnimatedTable t;
  int called = 0;
};

TEST_F(ResetCardPosTest, AnimatedTheCardsFlyOnTheFrontLayerAndEndInTheColumnInOrderCallingBackOnce) {
  t.DealAtRest();
  GameHeap& gh = Scattered(3);
  gh.ResetCardPos([this] { ++called; }, true);
  t.harness.Frames(2);
  EXPECT_EQ(called, 0);
  for (int k = 0; k < gh.Count(); ++k) EXPECT_EQ(gh.Item(k)->node()->parent(), t.game->GameFront());
  t.Play(Card::moveTime);
  EXPECT_EQ(called, 1);
  EXPECT_EQ(NodeViolations(*t.game), "");
  // A second full move time shows that the callback does not fire again.
  t.Play(Card::moveTime);
  EXPECT_EQ(called, 1);
}

TEST_F(ResetCardPosTest, WithoutAnimationEverythingIsInPlaceBeforeItReturns) {
  t.DealAtRest();
  GameHeap& gh = Scattered(0);
  gh.ResetCardPos([this] { ++called; }, false);
  // Checked with no frame in between: the callback has to run inside ResetCardPos itself.
  EXPECT_EQ(called, 1);
  EXPECT_EQ(NodeViolations(*t.game), "");
}

TEST_F(ResetCardPosTest, AnEmptyColumnCallsBackThroughTheDelayedCallsAfterTheMoveTime) {
  GameHeap& gh = t.game->GHS()[5];
  gh.ResetCardPos([this] { ++called; }, true);
  // The two steps straddle the move time, ending 0.05 s before it and 0.05 s after it. With no
  // card to move, the delay has to match that of a filled column.
  t.Play(Card::moveTime - 0.05f);
  EXPECT_EQ(called, 0);
  t.Play(0.1f);
  EXPECT_EQ(called, 1);
  gh.ResetCardPos([this] { ++called; }, false);
  EXPECT_EQ(called, 1) << "even without animation it comes through the service";
  t.harness.Frames(1);
  EXPECT_EQ(called, 2);
}

TEST_F(ResetCardPosTest, ALayoutChangeDuringMovesEndsThemAtOnceAtTheirNewTargets) {
  t.ClearAtFourSuits();
  GameHeap& run = t.game->GHS()[0];
  t.Lay(run, {&t.C(2, 3)}, {},
        {&t.C(5, 0), &t.C(4, 0), &t.C(3, 0), &t.C(2, 0), &t.C(1, 0), &t.C(0, 0)});
  t.Lay(t.game->GHS()[4], {&t.C(3, 3)}, {&t.C(5, 2)}, {&t.C(4, 1)});
  t.AtRest();
  auto complete = ActionComplete::Perform(t.game->Table(), run, 1);
  ASSERT_TRUE(complete);
  CompleteHeap& slot = t.game->CHS()[0];
  // Three callbacks are now pending: the slot's, counted in landed, and one for each of the two
  // columns, counted in called.
  int landed = 0;
  slot.MoveToHeap(true, [&landed] { ++landed; });
  run.ResetCardPos([this] { ++called; }, true);
  Scattered(4).ResetCardPos([this] { ++called; }, true);
  t.harness.Frames(5);
  ASSERT_EQ(called, 0);
  CountingHints hints;
  // Attached after the moves have begun, so stops counts what the layout change causes and nothing
  // earlier.
  t.game->SetHints(&hints);

  t.layout.Change(2);
  EXPECT_EQ(hints.stops, 1);
  EXPECT_EQ(called, 2) << "the moves end now and call back";
  EXPECT_EQ(NodeViolations(*t.game), "") << "at the places of the new layout";
  // Long enough for the old flights to have run out, so a tween that survived the change would
  // have pulled its card away by now.
  t.Play(Card::moveTime + 0.4f);
  EXPECT_EQ(landed, 1) << "the slot still calls back, once";
  EXPECT_EQ(NodeViolations(*t.game), "") << "no flight resumes toward the old places";
}

TEST_F(ResetCardPosTest, PortraitClosesTheShownGroupAndItStaysClosedBackInLandscape) {
  t.layout.Change(2);
  t.ClearAtFourSuits();
  GameHeap& gh = t.game->GHS()[1];
  t.Lay(gh, {}, {&t.C(5, 0), &t.C(4, 0), &t.C(3, 0)}, {&t.C(1, 2)});
  gh.SetUnMoveShow(&t.C(4, 0));
  gh.SetCardColor();
  t.layout.Change(3);
  EXPECT_TRUE(gh.IsUnMoveShow()) << "landscape keeps it";
  // Stuck cards are tinted gray except those in the shown group, so the color tells whether the
  // layout change also repainted the cards when it closed the group.
  EXPECT_EQ(t.C(4, 0).image()->color(), eng::Color::White());
  t.layout.Change(0);
  EXPECT_FALSE(gh.IsUnMoveShow());
  EXPECT_EQ(t.C(4, 0).image()->color(), eng::Color::Gray());
  t.layout.Change(2);
  EXPECT_FALSE(gh.IsUnMoveShow());
  EXPECT_EQ(NodeViolations(*t.game), "");
}

}  // namespace
