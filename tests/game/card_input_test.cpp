// The card input in the running game: the drag threshold, tap-to-move and its setting, a drag cut
// short by the app leaving, the shown group taps of landscape, and the stock.
#include "flow/card_input.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/app.h"
#include "engine/canvas_group.h"
#include "move_scene.h"

namespace {

using move_scene::Column;
using move_scene::MoveScene;

// Column 0 ends in a rank 3, column 5 holds a lone rank 2: a tap sends the 2 to column 0, while a
// short drag leaves it near its own column, where it has nowhere to drop.
void LayTapOrDrag(MoveScene& m) { m.Arrange({{{}, {}, {&m.C(3, 0)}}, {}, {}, {}, {}, {{}, {}, {&m.C(2, 1)}}}); }

bool UiCatchesPointer(MoveScene& m) {
  const eng::Node* ui = m.scene.h.app().scene().root().Find("UI");
  const auto* group = ui ? ui->GetComponent<eng::CanvasGroup>() : nullptr;
  return !group || group->blocks_raycasts();
}

struct ThresholdCase {
  float move;   // pointer movement before the release, in card widths (80 px)
  bool isDrag;  // beyond a fifth of the width
};

void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << c.move << " card widths"; }

class DragThreshold : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(DragThreshold, AShortDragIsATapAndALongerOneMovesTheCardWithoutAJump) {
  const ThresholdCase& tc = GetParam();
  MoveScene m;
  LayTapOrDrag(m);
  Card& card = m.C(2, 1);
  const eng::Vec2 start = m.At(card);

  m.Press(card, {-tc.move * move_scene::kCard.x, 0});
  EXPECT_EQ(card.isDrag(), tc.isDrag);
  EXPECT_EQ(UiCatchesPointer(m), !tc.isDrag) << "a drag routes the pointer to the card alone";
  const float shift = tc.isDrag ? (tc.move - 0.2f) * move_scene::kCard.x : 0;
  EXPECT_NEAR(m.At(card).x, start.x - shift, 1e-3);
  m.Release();
  ASSERT_TRUE(m.Settle());

  EXPECT_EQ(card.gh(), &m.Gh(tc.isDrag ? 5 : 0));
  EXPECT_EQ(m.game().Actions().size(), tc.isDrag ? 0u : 1u);
  EXPECT_TRUE(UiCatchesPointer(m));
  EXPECT_FALSE(card.isDrag());
  EXPECT_FALSE(card.touch());
}

INSTANTIATE_TEST_SUITE_P(Cases, DragThreshold,
                         ::testing::Values(ThresholdCase{0.1f, false}, ThresholdCase{0.2f, false},
                                           ThresholdCase{0.25f, true}, ThresholdCase{0.4f, true}));

class TapMoveSetting : public ::testing::TestWithParam<bool> {};

TEST_P(TapMoveSetting, ATapMovesTheRunOnlyWithTheSettingOn) {
  const bool on = GetParam();
  MoveScene m;
  LayTapOrDrag(m);
  m.scene.Data().SetSettingTapMove(on);
  Card& card = m.C(2, 1);

  m.Tap(card);
  ASSERT_TRUE(m.Settle());

  EXPECT_EQ(card.gh(), &m.Gh(on ? 0 : 5));
  EXPECT_EQ(m.game().Moves(), on ? 1 : 0);
  EXPECT_FALSE(card.touch());
}

INSTANTIATE_TEST_SUITE_P(OnOff, TapMoveSetting, ::testing::Bool());

TEST(CardInput, TheAppLeavingMidDragDropsTheRunWhereItHangs) {
  MoveScene m;
  LayTapOrDrag(m);
  Card& card = m.C(2, 1);
  // Over column 0's rank 3, less the fifth of a width the card lags behind the pointer.
  m.Press(card, m.NextPlace(0) - m.At(card), 8);
  ASSERT_TRUE(card.isDrag());
  ASSERT_FALSE(UiCatchesPointer(m));

  m.scene.h.app().SetBackground(true);
  m.Frames(1);
  m.scene.h.app().SetBackground(false);
  ASSERT_TRUE(m.Settle());

  EXPECT_EQ(card.gh(), &m.Gh(0));
  EXPECT_EQ(m.game().GetUndoInfoStr(), "0-1 5 0 0");
  EXPECT_TRUE(UiCatchesPointer(m));
  EXPECT_FALSE(card.isDrag());
}

// --- the shown group, in landscape ---

struct ShownStep {
  const char* tap;         // the card tapped: "3c" = rank 3 of suit 1, ...; "bg" the background
  int shownColumn;         // the column showing a group afterwards, -1 none
  std::vector<int> shown;  // its cards' ranks
};

class ShownGroup : public ::testing::Test {
 protected:
  // Column 0: unmovable 4 and 3 of suit 1 under a movable 5 of suit 2; column 1: an unmovable 2
  // of suit 3 under a movable 5 of suit 0; column 2: a face-down card under a movable 0.
  MoveScene m{960, 540};
  void SetUp() override {
    ASSERT_GE(m.scene.layout->CurrentLayout(), 2);
    m.Arrange({{{}, {&m.C(4, 1), &m.C(3, 1)}, {&m.C(5, 2)}},
               {{}, {&m.C(2, 3)}, {&m.C(5, 0)}},
               {{&m.C(1, 2)}, {}, {&m.C(0, 2, 1)}}});
  }
  Card& Named(const std::string& name) {
    if (name == "3c") return m.C(3, 1);
    if (name == "2s") return m.C(2, 3);
    if (name == "5top") return m.C(5, 2);
    return m.C(1, 2);  // "down"
  }
  void Run(const std::vector<ShownStep>& steps) {
    for (const ShownStep& step : steps) {
      SCOPED_TRACE(step.tap);
      const table_fixture::TableSnapshot before = table_fixture::Snap(m.game().Table());
      if (std::string(step.tap) == "bg") {
        m.input->OnBackgroundDown();
      } else {
        m.TapStrip(Named(step.tap));
        EXPECT_TRUE(m.controller().IsState(GameState::Shinrk)) << "the column is laid out again";
      }
      ASSERT_TRUE(m.Settle());
      GameHeap* shown = m.game().GetUnMoveShow();
      EXPECT_EQ(m.game().GetGameHeapIndex(shown), step.shownColumn);
      std::vector<int> ranks;
      if (shown)
        for (const Card* c : shown->UnMoveShow()) ranks.push_back(c->Number());
      EXPECT_EQ(ranks, step.shown);
      EXPECT_EQ(table_fixture::Snap(m.game().Table()), before) << "no card changes place";
      EXPECT_EQ(m.game().Actions().size(), 0u);
    }
  }
};

TEST_F(ShownGroup, ASecondTapHidesIt) { Run({{"3c", 0, {4, 3}}, {"3c", -1, {}}}); }

TEST_F(ShownGroup, ATapInAnotherColumnMovesIt) { Run({{"3c", 0, {4, 3}}, {"2s", 1, {2}}}); }

TEST_F(ShownGroup, ATapOnTheMovableCardClosesItAndTheCardCannotBeDragged) {
  Run({{"3c", 0, {4, 3}}});
  Card& top = m.C(5, 2);
  m.Press(top, {0, -60});
  EXPECT_FALSE(top.isDrag());
  m.Release();
  ASSERT_TRUE(m.Settle());
  EXPECT_EQ(m.game().GetUnMoveShow(), nullptr);
  EXPECT_EQ(top.gh(), &m.Gh(0));
}

TEST_F(ShownGroup, TheBackgroundAndFaceDownCardsCloseIt) {
  Run({{"3c", 0, {4, 3}}, {"bg", -1, {}}, {"2s", 1, {2}}, {"down", -1, {}}});
}

// --- the stock ---

TEST(CardInput, AClickOnTheStockDealsTheNextPile) {
  MoveScene m;
  Game& g = m.game();
  ASSERT_FALSE(g.SHS()[2].IsNull());
  m.Tap(*g.SHS()[0].List().back());
  ASSERT_TRUE(m.controller().IsState(GameState::SendStandby));
  ASSERT_TRUE(m.Settle());
  EXPECT_TRUE(g.SHS()[2].IsNull());
  EXPECT_FALSE(g.SHS()[0].IsNull());
  EXPECT_EQ(g.Moves(), 1);
}

}  // namespace

namespace {

// A resize while a card turns over ends the turn: the card is whole at its new place at once and
// a press on it there grabs it.
TEST(CardInput, ACardTurningOverAtAResizeIsGrabbableAtOnce) {
  MoveScene m;
  Card& turning = m.C(4, 1);
  m.Arrange({{{&turning}, {}, {&m.C(3, 0)}}, {{}, {}, {&m.C(4, 2)}}, {{}, {}, {&m.C(5, 3)}}});
  m.Tap(m.C(3, 0));
  for (int i = 0; i < 30 && turning.node()->local_scale().x > 0.3f; ++i) m.Frames(1);
  ASSERT_LT(turning.node()->local_scale().x, 0.3f) << "the card did not start turning";

  m.scene.h.app().Resize(600, 900);
  m.Frames(1);

  EXPECT_FLOAT_EQ(turning.node()->local_scale().x, 1.0f);
  ASSERT_TRUE(turning.Front());
  ASSERT_TRUE(m.controller().IsState(GameState::Player)) << "the resize ends the move too";
  // Back at play, the card turned up is grabbed and carried onto the 5.
  m.Press(turning, m.At(m.C(5, 3)) - m.At(turning), 6);
  EXPECT_TRUE(turning.isDrag());
  m.Release();
  ASSERT_TRUE(m.Settle());
  EXPECT_EQ(turning.gh(), &m.Gh(2));
}

}  // namespace

namespace {

// While held, the run is drawn larger and the column that would take it is marked; over no such
// column nothing is; let go, the run is back to its size and nothing stays marked.
TEST(CardInput, AHeldRunLiftsAndMarksTheColumnThatWouldTakeIt) {
  MoveScene m;
  Card& held = m.C(2, 1);
  m.Arrange({{{}, {}, {&m.C(3, 0)}}, {{}, {}, {&m.C(5, 2)}}, {}, {}, {}, {{}, {}, {&held, &m.C(1, 1)}}});
  const DragLift& lift = m.input->lift();
  const eng::Vec2 home = m.At(held);

  m.Press(held, m.At(m.C(5, 2)) - home, 6, {0, 50});
  ASSERT_TRUE(held.isDrag());
  EXPECT_FLOAT_EQ(held.node()->local_scale().x, DragLift::kLiftScale);
  EXPECT_EQ(lift.target(), nullptr) << "a 2 does not go on a 5";

  m.pointer().PointerMove(m.At(m.C(3, 0)) + eng::Vec2{6, 50});
  m.Frames(1);
  EXPECT_EQ(lift.target(), &m.Gh(0));

  m.pointer().PointerMove(m.At(m.C(3, 0)) + eng::Vec2{-100, -400});
  m.Frames(1);
  EXPECT_EQ(lift.target(), nullptr) << "far from every column";

  m.pointer().PointerMove(m.At(m.C(3, 0)) + eng::Vec2{6, 50});
  m.Frames(1);
  m.Release();
  EXPECT_EQ(lift.target(), nullptr);
  EXPECT_FLOAT_EQ(held.node()->local_scale().x, 1.0f);
  ASSERT_TRUE(m.Settle());
  EXPECT_EQ(held.gh(), &m.Gh(0)) << "it dropped where it was marked";
}

}  // namespace
