/*
 * Exercises complete heaps, the slots that take a finished run of six cards, and the score effects
 * that follow. The first two tests check the bookkeeping on a bare table: when a slot counts as
 * filled and how a run passes from column to slot and back. The fixture and the last test use an
 * animated table, where time advances through Play and positions are read from the scene nodes.
 * There a slot's MoveToHeap starts the flight, ParticlePlay the burst and the flying score point,
 * and the point's arrival the effect.
 */
#include "core/complete_heap.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "animated_table.h"
#include "play/action_complete.h"
#include "play/score_effect.h"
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
    // Takes ranks downwards from 5: held 2 gives ranks 5 and 4, held 0 gives an empty list, which
    // Push must also accept.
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
  // The slot has taken the run before the column lets go of it; after this call the cards' gh() is
  // null until Pop hands them back.
  gh.RemoveByComplete();
  for (Card* c : run) EXPECT_EQ(c->gh(), nullptr);
  EXPECT_FALSE(ch.IsNull());

  ch.Pop(gh);
  EXPECT_TRUE(ch.List().empty());
  EXPECT_EQ(Ids(gh.CanMove()), Ids(run));
  EXPECT_EQ(Ids(gh.UnMove()), Ids({&t.C(3, 2)}));
  for (Card* c : run) EXPECT_EQ(c->gh(), &gh);
}

// A complete run of hearts lifted from column 0 into slot 0, still lying in the column.
class CompleteHeapAnimationTest : public testing::Test {
 protected:
  void SetUp() override {
    t.ClearAtFourSuits();
    t.Lay(t.game->GHS()[0], {}, {},
          {&t.C(5, 0), &t.C(4, 0), &t.C(3, 0), &t.C(2, 0), &t.C(1, 0), &t.C(0, 0)});
    t.AtRest();
    ASSERT_TRUE(ActionComplete::Perform(t.game->Table(), t.game->GHS()[0], 2));
  }
  CompleteHeap& slot() { return t.game->CHS()[0]; }
  // True once a card has left the place noted by RememberPlaces, which must run first: start is
  // zeroed until then.
  bool Moving(Card& card) const { return !Near(card.node()->WorldPosition(), start[card.GetId()]); }
  void RememberPlaces() {
    for (Card& card : t.game->AllCards()) start[card.GetId()] = card.node()->WorldPosition();
  }
  AnimatedTable t;
  std::array<eng::Vec3, 48> start{};
  int called = 0;
};

TEST_F(CompleteHeapAnimationTest, TheRunFliesInLowestRankFirstAndEndsStackedWithItsKingOnTop) {
  RememberPlaces();
  slot().MoveToHeap(true, [this] { ++called; });
  t.harness.Frames(2);
  EXPECT_TRUE(Moving(t.C(0, 0))) << "the top card starts at once";
  EXPECT_FALSE(Moving(t.C(5, 0)));
  t.Play(0.18f);
  EXPECT_FALSE(Moving(t.C(5, 0))) << "the sixth card waits 0.25 s";
  t.Play(0.1f);
  EXPECT_TRUE(Moving(t.C(5, 0)));
  // Play has covered 0.28 s so far, plus two frames. This step brings it to the move time + 0.23
  // s, short of the callback at + 0.3 s, and the next to + 0.33 s, just past it.
  t.Play(Card::moveTime - 0.05f);
  EXPECT_EQ(called, 0);
  t.Play(0.1f);
  EXPECT_EQ(called, 1) << "0.3 s + the move time after the call";
  EXPECT_EQ(NodeViolations(*t.game), "");
  EXPECT_GT(t.C(5, 0).node()->SiblingIndex(), t.C(0, 0).node()->SiblingIndex());
}

TEST_F(CompleteHeapAnimationTest, ParticlePlayBurstsTheRunsSuitAndSendsTheScoreMarkToItsEffect) {
  slot().MoveToHeap(false, nullptr);
  slot().ParticlePlay(2);
  eng::Node* bursts = t.game->GameFront()->parent()->Find("SlotEffects");
  ASSERT_NE(bursts, nullptr);
  const auto* hearts = bursts->Find("CompleteHeap0Suit0")->GetComponent<eng::ParticleBurst>();
  const auto* spades = bursts->Find("CompleteHeap0Suit1")->GetComponent<eng::ParticleBurst>();
  EXPECT_TRUE(hearts->alive());
  EXPECT_FALSE(spades->alive());
  EXPECT_EQ(hearts->node().local_position(), slot().Pos(nullptr));
  eng::Node* point = t.game->ScorePoint();
  EXPECT_TRUE(point->active_self());
  EXPECT_TRUE(Near(point->WorldPosition(), slot().node()->WorldPosition())) << "the point leaves from the slot";

  // The effect is still in the pool while the point is in flight; it is taken out when the point
  // arrives.
  ASSERT_EQ(t.game->ScoreEffects()->size(), 1u);
  t.Play(Game::kSendPointTime + 0.05f);
  EXPECT_FALSE(point->active_self());
  EXPECT_TRUE(Near(point->local_position(), ScoreEffect::RestPosition(0, 1)));
  EXPECT_TRUE(t.game->ScoreEffects()->empty()) << "the template plays the effect";
}

TEST(ScoreEffectTest, EffectsReturnToThePoolAndOnlyAConcurrentPlayClonesTheTemplate) {
  AnimatedTable t;
  eng::Node* table = t.game->GameFront()->parent();
  // Gathers effects among the table's direct children, idle ones included, so the count shows
  // whether a play made a clone.
  const auto effects = [table] {
    std::vector<ScoreEffect*> found;
    for (const auto& child : table->children())
      if (auto* effect = child->GetComponent<ScoreEffect>()) found.push_back(effect);
    return found;
  };
  t.game->PlayScoreEffects(0);
  t.game->PlayScoreEffects(2);
  const std::vector<ScoreEffect*> playing = effects();
  ASSERT_EQ(playing.size(), 2u);
  EXPECT_TRUE(t.game->ScoreEffects()->empty());
  ScoreEffect& small = *playing[0];
  ScoreEffect& large = *playing[1];
  EXPECT_EQ(small.index(), 0);
  EXPECT_EQ(large.index(), 2);
  EXPECT_EQ(large.node().SiblingIndex(), static_cast<int>(table->ChildCount()) - 1) << "drawn above its siblings";
  t.Play(0.3f);
  EXPECT_GT(small.scoreMark()->local_position().y, 0) << "the mark rises";
  EXPECT_FLOAT_EQ(small.burst()->GetComponent<eng::Image>()->color().a, 0) << "no burst behind the small mark";
  EXPECT_GT(large.burst()->GetComponent<eng::Image>()->color().a, 0);
  EXPECT_EQ(small.spark(0)->local_position(), (eng::Vec3{}));
  EXPECT_GT(large.spark(0)->local_position().x, 0) << "sparks fly out of the largest";

  // 0.3 s have already passed, so a further full imTime carries both effects past their end and
  // back to the pool.
  t.Play(DefaultScoreEffectSettings().imTime);
  EXPECT_EQ(t.game->ScoreEffects()->size(), 2u);
  EXPECT_FALSE(small.node().active_self());
  EXPECT_FALSE(large.playing());
  t.game->PlayScoreEffects(1);
  EXPECT_EQ(effects().size(), 2u) << "an idle effect plays again";
  EXPECT_EQ(t.game->ScoreEffects()->size(), 1u);
}

}  // namespace
