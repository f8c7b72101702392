// The hints on a live table: the manual sequence with its ghosts and caption, the stock glow and
// the no-move offer, the automatic cycle, the stops, and the empty-column caption.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "animated_table.h"
#include "engine/canvas_group.h"
#include "engine/text.h"
#include "play/game_hints.h"

namespace {

float WorldWidth(const eng::Node& n) {
  const eng::Rect r = n.LocalRect();
  const eng::Affine m = n.LocalToWorld();
  return m.Apply({r.x + r.w, r.y}).x - m.Apply({r.x, r.y}).x;
}

// A table at rest with a hint subsystem whose texts are their keys' formats made plain.
struct HintTable : AnimatedTable {
  HintTable() {
    caption = harness.app().scene().root().AddChild("Caption");
    caption->AddComponent<eng::CanvasGroup>();
    caption->AddChild("Text")->AddComponent<eng::Text>();
    GameHintsServices s;
    s.sprites = &sprites;
    s.styles = &styles;
    s.tasks = &harness.app().tasks();
    s.caption = caption;
    s.autoHintOn = [this] { return autoHintOn; };
    s.panelOpen = [this] { return panelOpen; };
    s.noMoveLeft = [this] { ++noMoveOffers; };
    s.text = [](std::string_view key) {
      return key == GameHints::hintStr ? std::string("{0}/{1}") : std::string(key == GameHints::NullStr ? "empty" : "?");
    };
    hints = std::make_unique<GameHints>(*game, harness.app().tweens(), s);
    game->SetHints(hints.get());
    // The waiting state's per-frame step.
    harness.app().AddFrameEndHook([this] {
      if (hints) hints->AutoHintOnUpdate(1.0f / 60);
    });
    ClearAtFourSuits();
    game->SetPlaying(true);
    game->SetCanPlay(true);
  }
  ~HintTable() {
    game->SetHints(nullptr);
    hints.reset();
  }

  // Every stock pile dealt (and empty): no stock left.
  void NoStock() {
    for (StandbyHeap& sh : game->SHS()) sh.Pop(game->GHS());
  }
  // Three hints: the run 3 to 0 of suit 1 completing column 3's run, then the 1 of suit 0 onto
  // either 2 of suit 0.
  void ThreeHints() {
    Lay(game->GHS()[0], {}, {}, {&C(2, 0)});
    Lay(game->GHS()[1], {}, {}, {&C(2, 0, 1)});
    Lay(game->GHS()[2], {}, {}, {&C(1, 0)});
    Lay(game->GHS()[3], {}, {}, {&C(5, 1), &C(4, 1)});
    Lay(game->GHS()[4], {}, {}, {&C(3, 1), &C(2, 1), &C(1, 1), &C(0, 1)});
    Lay(game->GHS()[5], {}, {}, {&C(5, 2)});
    AtRest();
    hints->UpdateHints();
    ASSERT_EQ(hints->hintActions().size(), 3u);
  }
  std::string Face(int suit, int rank) const {
    return "face " + std::to_string(suit) + " " + std::to_string(rank) + " " + std::to_string(styles.SettingCardFront());
  }
  // No move at all: six lone cards that fit nowhere.
  void NoHints() {
    const int ranks[] = {0, 0, 0, 5, 5, 5};
    for (int i = 0; i < 6; ++i) Lay(game->GHS()[i], {}, {}, {&C(ranks[i], i % 4, i / 4)});
    AtRest();
    hints->UpdateHints();
    ASSERT_TRUE(hints->hintActions().empty());
  }
  std::string Caption() const { return hints->CaptionText(); }
  int HintTweens() { return harness.app().tweens().CountPlaying(HintCardPool::kTweenId); }
  std::string GhostPicture(size_t i) const {
    const HintCard* ghost = hints->pool().runPool()[i];
    const auto sprite = ghost->cardImage.Get()->sprite();
    return sprite ? sprite->name : "";
  }

  eng::Node* caption = nullptr;
  std::unique_ptr<GameHints> hints;
  bool autoHintOn = true;
  bool panelOpen = false;
  int noMoveOffers = 0;
};

TEST(GameHints, AHintPressShowsEveryHintInTurnWithItsNumberThenClears) {
  HintTable t;
  t.ThreeHints();
  t.hints->Hint();
  EXPECT_EQ(t.game->hintCount(), 1);
  const float slide = GameHints::hintCardMoveTime;
  // Each hint: its caption, a ghost for every card of its run showing that card's face.
  const std::vector<std::pair<std::string, std::vector<std::string>>> shown = {
      {"1/3", {t.Face(1, 3), t.Face(1, 2), t.Face(1, 1), t.Face(1, 0)}}, {"2/3", {t.Face(0, 1)}}, {"3/3", {t.Face(0, 1)}}};
  for (size_t k = 0; k < shown.size(); ++k) {
    SCOPED_TRACE("hint " + std::to_string(k + 1));
    EXPECT_TRUE(t.hints->hinting());
    EXPECT_EQ(t.Caption(), shown[k].first);
    EXPECT_EQ(t.hints->CaptionAlpha(), 1);
    ASSERT_EQ(t.hints->pool().running(), shown[k].second.size());
    const ::HintAction& hint = t.hints->hintActions()[k];
    const std::vector<Card*> run = hint.card->gh()->GetCards(*hint.card);
    for (size_t i = 0; i < shown[k].second.size(); ++i) {
      EXPECT_EQ(t.GhostPicture(i), shown[k].second[i]);
      // Each ghost has its card's size, and starts right over its card.
      const eng::Node* ghost = t.hints->pool().runPool()[i]->rect.Get();
      if (k == 0) {
        EXPECT_TRUE(Near(ghost->WorldPosition(), run[i]->node()->WorldPosition())) << "ghost " << i;
      }
      EXPECT_NEAR(WorldWidth(*ghost), WorldWidth(*run[i]->node()), 0.01f) << "ghost " << i;
    }
    // The lead ghost slides to where the target's next card would lie.
    const eng::Node* lead = t.hints->pool().runPool()[0]->rect.Get();
    const GameHeap* target = t.hints->hintActions()[k].heap;
    t.Play(slide * 0.5f);
    EXPECT_FALSE(Near(lead->local_position(), target->Pos(nullptr))) << "the slide takes its time";
    t.Play(slide * 0.6f);
  }
  EXPECT_FALSE(t.hints->hinting());
  EXPECT_EQ(t.Caption(), "");
  EXPECT_EQ(t.hints->CaptionAlpha(), 0);
  EXPECT_EQ(t.hints->pool().running(), 0u);
  // The pool keeps the ghosts it made: four at most were shown at once.
  EXPECT_EQ(t.hints->pool().idle(), 4u);
  // No card moved.
  EXPECT_EQ(NodeViolations(*t.game), "");
}

TEST(GameHints, EveryStopEndsTheDisplayAtOnceWithoutChainingOn) {
  struct Stop {
    const char* name;
    void (*stop)(HintTable&);
  };
  const Stop stops[] = {
      {"StopHint (a touch, a bar button, the magic button)", [](HintTable& t) { t.hints->StopHint(); }},
      {"a layout change", [](HintTable& t) { t.layout.Change(2); }},
  };
  for (const Stop& s : stops) {
    SCOPED_TRACE(s.name);
    HintTable t;
    t.ThreeHints();
    t.hints->Hint();
    t.Play(0.2f);
    s.stop(t);
    EXPECT_FALSE(t.hints->hinting());
    EXPECT_EQ(t.hints->pool().running(), 0u);
    EXPECT_EQ(t.HintTweens(), 0);
    EXPECT_EQ(t.Caption(), "");
    EXPECT_EQ(t.hints->autoHintTimer(), 0);
    t.Play(3);
    EXPECT_EQ(t.hints->pool().running(), 0u) << "a killed slide chained on to the next hint";
    EXPECT_EQ(t.Caption(), "");
  }
}

TEST(GameHints, WithNoMoveTheStockGlowsAndWithNoStockANewGameIsOffered) {
  HintTable t;
  t.NoHints();
  t.hints->Hint();
  EXPECT_TRUE(t.hints->hinting());
  ASSERT_EQ(t.hints->pool().running(), 1u);
  EXPECT_EQ(t.GhostPicture(0), "back " + std::to_string(t.styles.SettingCardBack()));
  EXPECT_TRUE(Near(t.hints->pool().runPool()[0]->rect.Get()->local_position(), t.game->GetStandbyHeap()->Pos(nullptr)));
  t.Play(HintCardPool::kBlinkTime * GameHints::kStockBlinks - 0.1f);
  EXPECT_EQ(t.hints->pool().running(), 1u);
  t.Play(0.2f);
  EXPECT_EQ(t.hints->pool().running(), 0u);
  EXPECT_FALSE(t.hints->hinting());
  EXPECT_EQ(t.noMoveOffers, 0);

  t.NoStock();
  t.hints->Hint();
  EXPECT_EQ(t.noMoveOffers, 1);
  EXPECT_EQ(t.hints->pool().running(), 0u);
  EXPECT_FALSE(t.hints->hinting());
  EXPECT_EQ(t.game->hintCount(), 2);
}

TEST(GameHints, AHintIsRefusedWhileThePlayerMayNotAct) {
  HintTable t;
  t.ThreeHints();
  t.game->SetCanPlay(false);
  t.hints->Hint();
  t.game->SetCanPlay(true);
  t.game->SetPlaying(false);
  t.hints->Hint();
  EXPECT_EQ(t.game->hintCount(), 0);
  EXPECT_FALSE(t.hints->hinting());
  EXPECT_EQ(t.hints->pool().running(), 0u);
}

TEST(GameHints, FifteenSecondsUntouchedGlowEveryHintInTurnUntilATouch) {
  HintTable t;
  t.ThreeHints();
  const float blink = 3 * HintCardPool::kBlinkTime;
  t.Play(5);
  // A window asleep at rest wakes when the glow is due.
  ASSERT_TRUE(t.hints->SecondsToAutoHint().has_value());
  EXPECT_NEAR(*t.hints->SecondsToAutoHint(), GameHints::kAutoHintAfter - 5, 0.05f);
  t.Play(GameHints::kAutoHintAfter - 5.2f);
  EXPECT_EQ(t.hints->shownIndex(), -1);
  EXPECT_EQ(t.hints->pool().running(), 0u);
  t.Play(0.3f);
  EXPECT_FALSE(t.hints->SecondsToAutoHint().has_value()) << "it started: nothing more is due";
  EXPECT_EQ(t.hints->autoHintTimer(), GameHints::kAutoHintFired);
  // Round and round: 0, 1, 2, then 0 again, each glowing for three fades.
  for (int k : {0, 1, 2, 0, 1}) {
    SCOPED_TRACE("glow " + std::to_string(k));
    EXPECT_EQ(t.hints->shownIndex(), k);
    EXPECT_EQ(t.hints->pool().running(), t.hints->hintActions()[k].card->gh()->GetCards(*t.hints->hintActions()[k].card).size());
    t.Play(blink);
  }
  t.hints->StopHint();
  EXPECT_EQ(t.hints->shownIndex(), -1);
  EXPECT_EQ(t.hints->pool().running(), 0u);
  // The next rest counts from 0 again.
  t.Play(GameHints::kAutoHintAfter - 0.5f);
  EXPECT_EQ(t.hints->pool().running(), 0u);
}

TEST(GameHints, TheRestBeforeATouchDoesNotCountTowardTheNextAutomaticHint) {
  HintTable t;
  t.ThreeHints();
  t.Play(10);
  // A touch after a long sleep: the frame that takes it lasts the whole sleep.
  t.hints->StopHint();
  t.hints->AutoHintOnUpdate(12);
  EXPECT_EQ(t.hints->autoHintTimer(), 0);
  ASSERT_TRUE(t.hints->SecondsToAutoHint().has_value());
  EXPECT_FLOAT_EQ(*t.hints->SecondsToAutoHint(), GameHints::kAutoHintAfter);
  // From the next frame on the count runs as before.
  t.hints->AutoHintOnUpdate(2);
  EXPECT_FLOAT_EQ(t.hints->autoHintTimer(), 2);
  EXPECT_EQ(t.hints->pool().running(), 0u);
}

TEST(GameHints, TheAutomaticHintWaitsForTheSettingAnOpenPanelAndPlay) {
  struct Row {
    const char* name;
    void (*set)(HintTable&);
  };
  const Row rows[] = {
      {"automatic hints off", [](HintTable& t) { t.autoHintOn = false; }},
      {"a panel open", [](HintTable& t) { t.panelOpen = true; }},
      {"the player may not act", [](HintTable& t) { t.game->SetCanPlay(false); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    HintTable t;
    t.ThreeHints();
    r.set(t);
    EXPECT_FALSE(t.hints->SecondsToAutoHint().has_value());
    t.Play(GameHints::kAutoHintAfter + 2);
    EXPECT_EQ(t.hints->autoHintTimer(), 0);
    EXPECT_EQ(t.hints->pool().running(), 0u);
  }
}

TEST(GameHints, TheAutomaticHintWithNoMoveGlowsTheStockUntilStopped) {
  HintTable t;
  t.NoHints();
  t.Play(GameHints::kAutoHintAfter + 0.1f);
  ASSERT_EQ(t.hints->pool().running(), 1u);
  EXPECT_EQ(t.GhostPicture(0), "back " + std::to_string(t.styles.SettingCardBack()));
  t.Play(20);
  EXPECT_EQ(t.hints->pool().running(), 1u);
  t.hints->StopHint();
  EXPECT_EQ(t.hints->pool().running(), 0u);
  EXPECT_EQ(t.HintTweens(), 0);
}

TEST(GameHints, AColumnJustEmptiedIsCaptionedForTwoSecondsAndAStopCutsItShort) {
  HintTable t;
  t.ThreeHints();
  EXPECT_EQ(t.Caption(), "");
  // Column 5's king goes: the column is empty now.
  Card& king = t.C(5, 2);
  t.game->GHS()[5].Remove(king);
  t.hints->UpdateHints();
  EXPECT_EQ(t.Caption(), "empty");
  EXPECT_EQ(t.hints->CaptionAlpha(), 1);
  t.Play(GameHints::kNullHintTime - 0.2f);
  EXPECT_EQ(t.Caption(), "empty");
  t.Play(0.4f);
  EXPECT_EQ(t.Caption(), "");
  EXPECT_EQ(t.hints->CaptionAlpha(), 0);
  // Still empty: no second caption.
  t.hints->UpdateHints();
  EXPECT_EQ(t.Caption(), "");

  t.game->GHS()[5].Push(std::vector<Card*>{&king});
  t.hints->UpdateHints();
  t.game->GHS()[5].Remove(king);
  t.hints->UpdateHints();
  EXPECT_EQ(t.Caption(), "empty");
  t.hints->StopHint();
  t.Play(GameHints::kNullHintCut + 0.1f);
  EXPECT_EQ(t.Caption(), "");
}

}  // namespace
