// The magic wand in the whole scene: the question, a use and its undo and restore, a use that
// finds nothing, no wand left, and the desktop keys of the hints and the wand.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "core/deal_order.h"
#include "engine/clock.h"
#include "flow/game.h"
#include "flow/game_controller.h"
#include "game/game_scene_fixture.h"
#include "play/game_hints.h"
#include "play/hint_list.h"
#include "play/magic_search.h"
#include "table_fixture.h"
#include "ui/magic_panels.h"
#include "ui/ui_manager.h"
#include "ui/ui_magic_count.h"
#include "ui/ui_use_magic_panel.h"

namespace {

using table_fixture::Snap;

constexpr int kUseMagic = static_cast<int>(UIPanelType::usemagic);

// The scene is already in play when a test body starts, so each test first deals a known order
// over it. The checks go through the State() snapshot, the stored data and the game's own objects,
// so one use can be compared in several places.
struct WandScene : GameSceneFixture {
  WandScene() { StartPlaying(); }
  // Deal answers with an empty optional on success. The 150 frames let the deal come to rest, and
  // state 4 is the waiting state these tests return to after a use. The function returns void
  // because the ASSERT macros need that, and a failed one leaves this helper but not the test that
  // called it.
  void DealAndRest(int difficulty, const DealOrder& order) {
    ASSERT_FALSE(host->Deal(difficulty, std::vector<int>(order.begin(), order.end())).has_value());
    h.Frames(150);
    ASSERT_EQ(State()["state"], 4);
  }
  // Deal position n holds card n: column c shows the card of rank c on top.
  static DealOrder Identity() {
    DealOrder order{};
    std::iota(order.begin(), order.end(), 0);
    return order;
  }
  // Requires the key to be taken by the game, then gives a panel or a move 30 frames to act before
  // the caller looks.
  void Key(const std::string& name) {
    ASSERT_TRUE(host->Key(name)) << name;
    h.Frames(30);
  }
  Game& game() { return scene->game(); }
  GameController& controller() { return scene->controller(); }
  std::vector<int> Panels() { return State()["panels"].get<std::vector<int>>(); }
  // Null until the question has been created, because PanelIfCreated does not create it. Callers
  // bring it up with the w key before they dereference the result.
  UIUseMagicPanel* Question() { return dynamic_cast<UIUseMagicPanel*>(UI().PanelIfCreated(UIPanelType::usemagic)); }
};

TEST(MagicScene, AUseDigsOutCostsAWandAndAMoveAndIsReplayedAndUndone) {
  WandScene s;
  s.DealAndRest(0, WandScene::Identity());
  const auto dealt = Snap(s.game().Table());
  // Taken after the deal, so that the later checks measure what the use alone changed.
  const int score = s.game().Scores(), steps = s.game().steps(), moves = s.game().Moves();

  s.Key("w");
  // Asserted rather than expected, because the next line dereferences the question.
  ASSERT_EQ(s.Panels(), std::vector<int>{kUseMagic});
  EXPECT_EQ(s.Question()->title(), "Use a magic wand? (5)");
  auto* strip = dynamic_cast<UIMagicCount*>(s.UI().PanelIfCreated(UIPanelType::magiccount));
  ASSERT_NE(strip, nullptr) << "the question holds the wand strip open";
  EXPECT_EQ(strip->references(), 1);
  EXPECT_EQ(strip->x(), 0);
  EXPECT_EQ(strip->text(), "5");

  ASSERT_TRUE(s.PressAndSettle("yes"));
  s.h.Frames(30);
  EXPECT_EQ(s.State()["state"], 4);
  EXPECT_TRUE(s.Panels().empty());
  // The strip outlives the question: it is released and slid out to the left by kSlide, not
  // destroyed, so the pointer is still good here.
  EXPECT_EQ(strip->references(), 0);
  EXPECT_EQ(strip->x(), -UIMagicCount::kSlide);
  EXPECT_EQ(strip->text(), "4");
  EXPECT_EQ(s.scene->magic()->button()->countText(), "4");
  EXPECT_EQ(s.State()["magic"], 4);
  EXPECT_EQ(s.State()["usedMagic"], 1);
  EXPECT_EQ(s.Data().UsedMagicCount4Desktop(), 1);
  // The whole use counts as one move although three cards change columns. Score and steps stay as
  // they were, and since steps decides the bonus of the next completed run, a use does not lower
  // that bonus.
  EXPECT_EQ(s.game().Moves(), moves + 1);
  EXPECT_EQ(s.game().Scores(), score);
  EXPECT_EQ(s.game().steps(), steps);
  // Heads 0 to 5 in column order at one suit: the bottom cards 1, 2, 3 of columns 1, 2, 3 go face
  // up onto columns 3, 4, 5, as one record.
  ASSERT_EQ(s.game().Actions().size(), 1u);
  // The low heads 0, 1 and 2 want ranks 1, 2 and 3, which lie in columns 1, 2 and 3. Their
  // partners are the heads 3, 4 and 5, so the cards go to those columns. All three sit in one
  // record, and so a single undo takes them back together.
  EXPECT_EQ(s.game().GetUndoInfoStr(),
            R"(2-{"fPos":1,"fHeapId":1,"tHeapId":3} {"fPos":1,"fHeapId":2,"tHeapId":4} {"fPos":1,"fHeapId":3,"tHeapId":5})");
  for (int i = 0; i < 3; ++i) {
    const Card* top = s.game().GHS()[3 + i].Top();
    EXPECT_EQ(top->GetId(), 1 + i);
    EXPECT_TRUE(top->Front());
  }
  const auto used = Snap(s.game().Table());

  // The second launch has to rebuild the table from what was saved, including the wand already
  // spent.
  s.Restart();
  s.Start();
  EXPECT_EQ(Snap(s.game().Table()), used) << "the restore replays the use";
  EXPECT_EQ(s.State()["magic"], 4);

  // The undo runs on the restored log, so it also shows that the replayed record can be reversed.
  // The wand comes back, 4 to 5, and the used count drops to 0.
  s.Key("z");
  s.h.Frames(30);
  EXPECT_EQ(Snap(s.game().Table()), dealt);
  EXPECT_EQ(s.State()["magic"], 5);
  EXPECT_EQ(s.State()["usedMagic"], 0);
  EXPECT_EQ(s.game().Moves(), moves + 1) << "an undo takes no move back";
  EXPECT_TRUE(s.game().Actions().empty());
}

TEST(MagicScene, AUseThatFindsNothingCostsNothingAndShowsAHint) {
  // The first shuffled deal on which the wand finds nothing but a hint exists.
  DealOrder order{};
  // The loop has no end condition of its own. The assertion at 500 seeds makes the test fail
  // instead of running on when no deal fits.
  for (unsigned seed = 1;; ++seed) {
    ASSERT_LT(seed, 500u);
    eng::Random random(seed);
    order = ShuffledDealOrder(random);
    TableModel t;
    // Must be the same difficulty as the DealAndRest below, since the suits decide what both
    // searches find.
    t.SetCardsSuit(2);
    t.SetCardsToHeapForInit(order);
    MagicSearch search;
    HintList hints;
    hints.UpdateHints(t);
    // Both halves matter: an empty search makes the use find nothing, and a non-empty hint list
    // gives the game something to show in its place.
    if (search.Search(t).empty() && !hints.empty()) break;
  }
  WandScene s;
  s.DealAndRest(2, order);
  const auto dealt = Snap(s.game().Table());
  s.Key("w");
  ASSERT_TRUE(s.PressAndSettle("yes"));
  EXPECT_EQ(s.State()["state"], 4);
  EXPECT_EQ(Snap(s.game().Table()), dealt);
  EXPECT_EQ(s.State()["magic"], 5);
  EXPECT_EQ(s.State()["usedMagic"], 0);
  EXPECT_EQ(s.game().Moves(), 0);
  EXPECT_TRUE(s.game().Actions().empty());
  EXPECT_TRUE(s.State()["hinting"]) << "the first hint shows instead";
  EXPECT_EQ(s.game().hintCount(), 1);
}

TEST(MagicScene, WithNoWandLeftTheQuestionLeadsToTheShopAndNothingIsUsed) {
  WandScene s;
  s.DealAndRest(0, WandScene::Identity());
  // A count below 0 in the store reads as none.
  s.controller().SetMagicCount(-4);
  EXPECT_EQ(s.State()["magic"], 0);
  EXPECT_EQ(s.scene->magic()->button()->countText(), "+");
  s.Key("w");
  s.h.Frames(30);
  EXPECT_EQ(s.Panels(), (std::vector<int>{static_cast<int>(UIPanelType::usemagic)}));

  // Its yes opens the shop over it, and uses nothing.
  ASSERT_TRUE(s.PressAndSettle("yes"));
  // The list names the topmost panel first. The question stays open under the shop.
  EXPECT_EQ(s.Panels(), (std::vector<int>{static_cast<int>(UIPanelType::magicshop), static_cast<int>(UIPanelType::usemagic)}))
      << "the shop on top of the question";
  EXPECT_EQ(s.game().Moves(), 0);
  EXPECT_EQ(s.State()["magic"], 0);
  EXPECT_TRUE(s.game().Actions().empty());

  // The wand's state entered without a wand uses nothing.
  s.controller().UseMagic();
  s.h.Frames(30);
  EXPECT_EQ(s.State()["state"], 4);
  EXPECT_EQ(s.game().Moves(), 0);
  EXPECT_TRUE(s.game().Actions().empty());
  EXPECT_EQ(s.State()["magic"], 0);
}

TEST(MagicScene, TheQuestionCountsUpTo999AndCancelUsesNothing) {
  WandScene s;
  s.DealAndRest(0, WandScene::Identity());
  s.controller().SetMagicCount(1200);
  s.Key("w");
  // The limit applies to the text alone: the stored count is still 1200 after the cancel.
  EXPECT_EQ(s.Question()->title(), "Use a magic wand? (999)");
  ASSERT_TRUE(s.PressAndSettle("cancel"));
  EXPECT_TRUE(s.Panels().empty());
  EXPECT_EQ(s.State()["magic"], 1200);
  EXPECT_EQ(s.game().Moves(), 0);
}

TEST(MagicScene, TheHintButtonAndKeyShowTheHintsAndATouchStopsThem) {
  WandScene s;
  s.DealAndRest(0, WandScene::Identity());
  // The expected list comes from a separate HintList over the same table. Each entry is a
  // two-number array, card id and column index, in the order the hints are shown.
  nlohmann::json expected = nlohmann::json::array();
  HintList list;
  list.UpdateHints(s.game().Table());
  for (const HintAction& h : list.hintActions()) expected.push_back({h.card->GetId(), s.game().GetGameHeapIndex(h.heap)});
  // With no hints on this deal the loop below would have nothing to show.
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(s.State()["hints"], expected);

  for (const char* how : {"button", "key"}) {
    SCOPED_TRACE(how);
    // The name is a plain character pointer, so it is made a string to compare the text and not
    // the address.
    if (std::string(how) == "key") {
      ASSERT_TRUE(s.host->Key("h"));
    } else {
      ASSERT_TRUE(s.Press("hint"));
    }
    s.h.Frames(2);
    EXPECT_TRUE(s.State()["hinting"]);
    EXPECT_EQ(s.scene->hints()->CaptionText(), "Hint 1 of " + std::to_string(expected.size()));
    // A press on the empty table below the columns.
    s.host->PointerDown(270, 700);
    s.host->PointerUp(270, 700);
    s.h.Frames(2);
    EXPECT_FALSE(s.State()["hinting"]);
    // Stopping must also end the running hint animations, not just clear the flag.
    EXPECT_EQ(s.scene->hints()->pool().running(), 0u);
    s.h.Frames(60);
  }
  // The idle timer has not reached the point of an automatic hint.
  EXPECT_LT(s.State()["autoHintTimer"].get<float>(), GameHints::kAutoHintAfter);
}

}  // namespace

namespace {

TEST(MagicScene, TheMagicButtonShowsByItsRuleAndTheNoMoveOfferBringsItBack) {
  WandScene s;
  s.DealAndRest(0, WandScene::Identity());
  UIMagicButton* button = s.scene->magic()->button();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->shown()) << "a first launch brings the wand into view";
  struct Row {
    // newGames is written through SetDMMSC and noMoveOffers through SetDSCBCM, the two counters
    // that the button's rule reads.
    int newGames, noMoveOffers;
    bool shown;
  };
  // The rows stand on both sides of the limits: 7 new games with 1 offer still shows the button,
  // and one more of either hides it. The last row leaves both counters at 99, so the button is
  // hidden when the stuck table below is set up.
  const Row rows[] = {{7, 1, true}, {8, 1, false}, {7, 2, false}, {0, 0, true}, {99, 99, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.newGames) + " new games, " + std::to_string(r.noMoveOffers) + " no-move offers");
    s.Data().SetDMMSC(r.newGames);
    s.Data().SetDSCBCM(r.noMoveOffers);
    s.h.Frames(1);
    EXPECT_EQ(button->shown(), r.shown);
    // A hidden button must not be found by a press either.
    EXPECT_EQ(s.host->ButtonCenter(std::string(UIMagicButton::kButton)).has_value(), r.shown) << "pressable";
  }
  // Stuck with no stock: the no-move panel is offered and the button comes back.
  GameHints* hints = s.scene->hints();
  // The stock is popped towards the columns first and the columns are cleared afterwards. The
  // other way round, the popped cards could stay on the table and give hints.
  for (StandbyHeap& sh : s.game().SHS()) sh.Pop(s.game().GHS());
  TableModel& t = s.game().Table();
  for (GameHeap& gh : t.GHS()) gh.Clear();
  // The heaps were changed by hand, so the hint list has to be rebuilt before Hint acts on it.
  hints->UpdateHints();
  ASSERT_TRUE(hints->hintActions().empty());
  hints->Hint();
  s.h.Frames(30);
  EXPECT_EQ(s.Panels(), std::vector<int>{static_cast<int>(UIPanelType::hintnewgame)});
  EXPECT_TRUE(button->shown());
  // Both counters go from 99 back to 0, which is what brings the button into view again.
  EXPECT_EQ(s.Data().DMMSC(), 0);
  EXPECT_EQ(s.Data().DSCBCM(), 0);
}

}  // namespace
