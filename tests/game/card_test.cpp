/*
 * Checks a single card's rules and its behavior on screen. Suit, rank, run and stock questions are
 * asked of cards in a bare table model, with no drawing. Pictures, flips, wobbles and moves use a
 * live table whose tweens advance only through explicit Update calls, so a test can stop at a
 * chosen fraction of a duration and look. Many of the answers depend on which list of its column
 * holds the card, so those tests lay out the column first.
 */
#include "core/card.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "live_table.h"
#include "table_fixture.h"

namespace {

using table_fixture::FourSuitTable;
using table_fixture::Ids;

struct SuitCase {
  int difficulty;
  int id;
  // Empty when the id or the difficulty has no suit.
  std::optional<int> suit;
};

TEST(CardTest, SuitFollowsTheDifficultyTable) {
  // The ids sit on the edges of the blocks. Difficulty 2 splits the 48 ids into four blocks of 12
  // with suits 3, 0, 2, 1; difficulty 1 into two of 24 with suits 1 and 0; difficulty 0 gives suit
  // 1 throughout. Difficulties 3 and -1 and ids 48 and -1 lie just outside and give no suit.
  const SuitCase cases[] = {
      {2, 0, 3},   {2, 11, 3},  {2, 12, 0},  {2, 23, 0},  {2, 24, 2}, {2, 35, 2},
      {2, 36, 1},  {2, 47, 1},  {1, 23, 1},  {1, 24, 0},  {1, 0, 1},  {1, 47, 0},
      {0, 0, 1},   {0, 47, 1},  {3, 5, {}},  {-1, 5, {}}, {2, 48, {}}, {2, -1, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Card::SuitFor(c.id, c.difficulty), c.suit) << "id " << c.id << " at " << c.difficulty;
}

TEST(CardTest, InitGivesRankFromIdAndSetKeepsSuitForUnknownDifficulty) {
  Card card;
  // Ranks repeat every six ids, so 40 = 6 x 6 + 4 has rank 4. The suit is 1 before any difficulty
  // is set.
  card.Init(40);
  EXPECT_EQ(card.Suit(), 1);
  EXPECT_EQ(card.Number(), 4);
  EXPECT_FALSE(card.Front());
  card.Init(30);
  card.Set(2);
  // Difficulty 7 has no suits, so the card must keep the suit 2 that id 30 got from difficulty 2.
  card.Set(7);
  EXPECT_EQ(card.Suit(), 2);

  Card zero, six, five;
  zero.Init(0);
  six.Init(6);
  five.Init(5);
  EXPECT_EQ(zero.GetNumber(), 0);
  EXPECT_EQ(six.GetNumber(), 0);
  EXPECT_EQ(five.GetNumber(), 5);
}

TEST(CardTest, IsNameberFrontItIsDirectionalAndIgnoresSuit) {
  FourSuitTable t;
  struct Case {
    int rank, suit, onRank, onSuit;
    bool fits;
  };
  // A card fits when the other is exactly one rank higher, whatever the suits. Equal ranks and the
  // reverse order fail, and so does a gap such as 0 on 5.
  const Case cases[] = {{2, 0, 3, 0, true},  {2, 1, 3, 0, true},  {3, 0, 2, 0, false},
                        {3, 0, 3, 1, false}, {0, 2, 5, 2, false}, {4, 3, 5, 1, true}};
  for (const auto& c : cases)
    EXPECT_EQ(t.C(c.rank, c.suit).IsNameberFrontIt(t.C(c.onRank, c.onSuit)), c.fits)
        << c.rank << "/" << c.suit << " on " << c.onRank << "/" << c.onSuit;
  EXPECT_TRUE(t.C(2, 1).IsSameSuit(t.C(4, 1, 1)));
  EXPECT_FALSE(t.C(2, 1).IsSameSuit(t.C(2, 0)));
}

TEST(CardTest, ToCardsCarriesTheRunAboveOnlyFromTheMovableRun) {
  FourSuitTable t;
  GameHeap& gh = t.table.GHS()[0];
  Card& down = t.C(0, 3);
  Card& stuck = t.C(5, 0);
  // One card in each kind of list, so that each answer below comes from the list the card is in.
  // Asking the 3 of the run gives the 3 and the 2 above it but leaves out the 4 beneath.
  t.Lay(gh, {&down}, {&stuck}, {&t.C(4, 1), &t.C(3, 1), &t.C(2, 1)});
  EXPECT_EQ(Ids(down.ToCards()), (std::vector<int>{down.GetId()}));
  EXPECT_EQ(Ids(stuck.ToCards()), (std::vector<int>{stuck.GetId()}));
  EXPECT_EQ(Ids(t.C(3, 1).ToCards()), Ids({&t.C(3, 1), &t.C(2, 1)}));
  // Laid in no column, so there is no run to look up and the card must answer with itself.
  Card& loose = t.C(1, 2);
  EXPECT_EQ(Ids(loose.ToCards()), (std::vector<int>{loose.GetId()}));
}

TEST(CardTest, IsCanMoveNeedsTheMovableRunAndATouch) {
  FourSuitTable t;
  GameHeap& gh = t.table.GHS()[0];
  t.Lay(gh, {}, {&t.C(5, 0)}, {&t.C(4, 1)});
  t.C(4, 1).set_touch(true);
  // Both cards are touched, which leaves the list they lie in as the only difference between the
  // two answers.
  t.C(5, 0).set_touch(true);
  EXPECT_TRUE(t.C(4, 1).IsCanMove());
  EXPECT_FALSE(t.C(5, 0).IsCanMove());
  t.C(4, 1).set_touch(false);
  EXPECT_FALSE(t.C(4, 1).IsCanMove());
}

TEST(CardTest, InStandbyOnlyWhileItsPileIsUndealt) {
  TableModel table;
  table.SetCardsToHeapForInit(IdentityDealOrder());
  Card& stocked = table.AllCards()[47];
  Card& dealtFirst = table.AllCards()[0];
  EXPECT_TRUE(stocked.InStandby());
  EXPECT_FALSE(dealtFirst.InStandby());
  // Card 47 lies in this pile and card 30 in another, so dealing it must change the answer for 47
  // and leave 30 in the stock.
  table.SHS()[2].Pop(table.GHS());
  EXPECT_FALSE(stocked.InStandby());
  EXPECT_TRUE(table.AllCards()[30].InStandby());
}

TEST(CardPictureTest, FilpAniWithoutAnimationShowsWhatFrontSaysInTheChosenStyles) {
  LiveTable live;
  live.game->Init();
  Card& card = live.game->AllCards()[37];  // rank 1; suit 1 by default
  card.SetFront(true);
  card.FilpAni(false);
  EXPECT_EQ(LiveTable::Picture(card), "face 1 1 1");
  // SetFront changes the flag alone; the picture stays a face until something redraws it.
  // UpdateCardFrontSprite does not redraw while the flag says face down, but FilpAni(false) does
  // and shows the back.
  card.SetFront(false);
  card.UpdateCardFrontSprite();
  EXPECT_EQ(LiveTable::Picture(card), "face 1 1 1") << "a face-down card keeps its picture here";
  live.styles.back = 2;
  card.FilpAni(false);
  EXPECT_EQ(LiveTable::Picture(card), "back 2");
  // A changed style reaches the card when its picture is next redrawn, here by
  // UpdateCardBackSprite without a flip.
  live.styles.back = 5;
  card.UpdateCardBackSprite();
  EXPECT_EQ(LiveTable::Picture(card), "back 5");
}

TEST(CardPictureTest, AnimatedFlipSwapsThePictureEdgeOnFromFrontAtThatMoment) {
  LiveTable live;
  live.game->Init();
  Card& card = live.game->AllCards()[2];
  card.FilpAni(false);
  card.SetFront(true);
  card.FilpAni(true);
  // The picture changes at half the flip time. The updates below stop at 0.25 of the flip, still
  // the old picture but narrowed, then at 0.55, the new picture, then at 1.05, back to full width.
  const float half = Card::flipTime * 0.5f;
  live.tweens.Update(half * 0.5f);
  EXPECT_EQ(LiveTable::Picture(card), "back 4");
  EXPECT_LT(card.node()->local_scale().x, 1.0f);
  live.tweens.Update(half * 0.6f);
  EXPECT_EQ(LiveTable::Picture(card), "face 1 2 1");
  live.tweens.Update(half);
  EXPECT_FLOAT_EQ(card.node()->local_scale().x, 1.0f);

  // This flip starts with Front true and the flag is cleared a quarter of the way in. By three
  // quarters the back must show, so the flag is read at the swap and not when the flip starts.
  card.FilpAni(true);
  live.tweens.Update(half * 0.5f);
  card.SetFront(false);
  live.tweens.Update(half);
  EXPECT_EQ(LiveTable::Picture(card), "back 4") << "the picture follows Front at the middle of the flip";
}

TEST(CardPictureTest, RotateWobblesEveryCardOfTheRunOnly) {
  LiveTable live;
  live.game->Init();
  TableModel& table = live.game->Table();
  table.SetCardsSuit(2);
  GameHeap& gh = table.GHS()[1];
  Card& below = table.AllCards()[table_fixture::IdOf(5, 0)];
  Card& head = table.AllCards()[table_fixture::IdOf(4, 1)];
  Card& top = table.AllCards()[table_fixture::IdOf(3, 1)];
  for (Card* c : {&below, &head, &top}) c->SetFront(true);
  // The 5 is of another suit than the 4 and 3 above it, so it stays outside their movable run and
  // must not wobble with them.
  gh.Push(std::vector<Card*>{&below});
  gh.Push(std::vector<Card*>{&head, &top});
  head.Rotate();
  live.tweens.Update(Card::rotateTime * 0.25f);
  EXPECT_NEAR(head.node()->local_euler().z, 14.0f, 0.01f);
  EXPECT_NEAR(top.node()->local_euler().z, 14.0f, 0.01f);
  EXPECT_FLOAT_EQ(below.node()->local_euler().z, 0.0f);
  // Brings the total to 1.25 rotate times, past the end, where the card must stand straight again.
  live.tweens.Update(Card::rotateTime);
  EXPECT_NEAR(head.node()->local_euler().z, 0.0f, 0.01f);
}

TEST(CardPictureTest, GreyTintAndHitTesting) {
  LiveTable live;
  Card& card = live.game->AllCards()[9];
  card.SetColorGray(true);
  EXPECT_EQ(card.image()->color(), eng::Color::Gray());
  card.SetColorGray(false);
  EXPECT_EQ(card.image()->color(), eng::Color::White());
  card.SetRaycastTarget(false);
  EXPECT_FALSE(card.image()->raycast_target());
}

TEST(CardPictureTest, CardsTakeTheSlotSizeOnEveryLayoutChangeBeforeTheTable) {
  LiveTable live;
  live.game->Init();
  std::vector<int> priorities;
  for (const auto& [priority, listener] : live.layout.listeners) priorities.push_back(priority);
  // One listener for each of the 48 cards.
  EXPECT_EQ(std::count(priorities.begin(), priorities.end(), 99), 48);
  // Registration order is call order for this layout: the piles are placed (98) before the
  // cards take the slot's size (99), and the table re-lays them after (100).
  const auto first99 = std::find(priorities.begin(), priorities.end(), 99);
  // A failed find returns the end of its range, here first99. A different result therefore proves
  // that a 98 was registered ahead of the first card.
  EXPECT_NE(std::find(priorities.begin(), first99, 98), first99);
  EXPECT_NE(std::find(first99, priorities.end(), 100), priorities.end());
  live.layout.Change(2);
  const eng::Vec2 size = live.game->CardSize();
  EXPECT_GT(size.x, 0);
  for (const Card& card : live.game->AllCards()) EXPECT_EQ(card.node()->size(), size);
}

// Compares x and y within a tolerance and ignores z.
void ExpectNear(eng::Vec3 got, eng::Vec3 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-3) << what;
  EXPECT_NEAR(got.y, want.y, 1e-3) << what;
}

// A card's moves, on the live table with the tweens stepped by hand.
class CardMoveTest : public testing::Test {
 protected:
  void SetUp() override { live.game->Init(); }
  Card& card(int id) { return live.game->AllCards()[id]; }
  LiveTable live;
};

TEST_F(CardMoveTest, WithoutTimeTheCardIsPlacedAndCalledBackBeforeMoveToReturns) {
  int called = 0;
  // The target is in the front layer's local coordinates: the move puts the card on that layer and
  // leaves it there, so returning it to its column is a separate step.
  card(3).MoveTo({40, -60, 0}, 0, [&] { ++called; });
  EXPECT_EQ(called, 1);
  EXPECT_EQ(card(3).node()->local_position(), (eng::Vec3{40, -60, 0}));
  EXPECT_EQ(card(3).node()->parent(), live.game->GameFront());
}

TEST_F(CardMoveTest, ATimedMoveCallsBackOnlyWhenItEndsOrIsCompletedByItsTag) {
  int called = 0;
  card(3).MoveTo({40, -60, 0}, Card::moveTime, [&] { ++called; });
  live.tweens.Update(Card::moveTime * 0.5f);
  EXPECT_EQ(called, 0);
  EXPECT_NE(card(3).node()->local_position(), (eng::Vec3{40, -60, 0}));
  // 0.5 and 0.6 add up to 1.1 move times, so the move has ended whatever rounding does.
  live.tweens.Update(Card::moveTime * 0.6f);
  EXPECT_EQ(called, 1);
  EXPECT_EQ(card(3).node()->local_position(), (eng::Vec3{40, -60, 0}));

  card(4).MoveTo({10, 10, 0}, Card::moveTime, [&] { ++called; });
  live.tweens.Update(0.01f);
  // Complete returns how many tweens it ended. Card 3's move is already over, so card 4's is the
  // one counted, and it must jump to its target and call back at once.
  EXPECT_EQ(live.tweens.Complete("MOVE"), 1);
  EXPECT_EQ(called, 2);
  EXPECT_EQ(card(4).node()->local_position(), (eng::Vec3{10, 10, 0}));
}

TEST_F(CardMoveTest, ANewMoveFinishesTheRunningOneSoEachCallbackRunsOnceAndTheLastTargetWins) {
  std::vector<std::string> calls;
  card(5).MoveTo({100, 0, 0}, Card::moveTime, [&] { calls.push_back("first"); });
  live.tweens.Update(Card::moveTime * 0.3f);
  card(5).MoveTo({0, 100, 0}, Card::moveTime, [&] { calls.push_back("second"); });
  // Checked before any further update: starting the second move ends the first on the spot,
  // callback included. Were the first merely dropped, whoever waits for its callback would wait
  // forever.
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  live.tweens.Update(Card::moveTime * 2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(card(5).node()->local_position(), (eng::Vec3{0, 100, 0}));
}

TEST_F(CardMoveTest, TheRunFollowsItsFirstCardOnTheFrontLayerAndGoesBackToItsColumnInOrder) {
  TableModel& table = live.game->Table();
  table.SetCardsSuit(2);
  GameHeap& gh = table.GHS()[1];
  Card& below = card(table_fixture::IdOf(5, 0));
  Card& head = card(table_fixture::IdOf(4, 1));
  Card& top = card(table_fixture::IdOf(3, 1));
  for (Card* c : {&below, &head, &top}) c->SetFront(true);
  gh.Push(std::vector<Card*>{&below});
  gh.Push(std::vector<Card*>{&head, &top});
  // Puts the cards in their laid-out places first, so topAt is a settled position to measure the
  // later shift from.
  gh.ResetCardPos(nullptr, false);
  const eng::Vec3 topAt = top.node()->WorldPosition();

  head.SetParentToGF();
  EXPECT_EQ(head.node()->parent(), live.game->GameFront());
  EXPECT_EQ(head.node()->SiblingIndex(), static_cast<int>(live.game->GameFront()->ChildCount()) - 1);
  // The rest of the run hangs from its first card's node, so moving that one node carries them
  // all. The card below the run stays with the column.
  EXPECT_EQ(top.node()->parent(), head.node());
  EXPECT_EQ(below.node()->parent(), gh.node());
  head.node()->set_local_position(head.node()->local_position() + eng::Vec3{30, -20, 0});
  ExpectNear(top.node()->WorldPosition(), topAt + eng::Vec3{30, -20, 0}, "the run follows its first card");

  // Back under the column the cards are siblings again, ordered bottom to top so that the higher
  // card draws over the lower. Their world positions are kept, so this alone does not return them
  // to their places in the column.
  head.SetParentToGH();
  EXPECT_EQ(head.node()->parent(), gh.node());
  EXPECT_EQ(top.node()->parent(), gh.node());
  EXPECT_LT(head.node()->SiblingIndex(), top.node()->SiblingIndex());
  ExpectNear(top.node()->WorldPosition(), topAt + eng::Vec3{30, -20, 0}, "each card keeps its place on screen");
}

}  // namespace
