/*
 * Runs a whole controller scene through the states that deal cards and checks the table they leave
 * behind. Each test sets up the store, launch count or advertisement before building the scene,
 * since these choose the path: the tutorial deal, the animated deal or the restoring of a saved
 * game. The scene is then stepped frame by frame until a named state is reached, and
 * ExpectEveryCardInPlace compares card nodes with the piles that list them. The last test lays its
 * own table to follow a stock deal that completes two runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "controller_scene.h"
#include "core/card.h"
#include "core/deal_order.h"
#include "engine/pref_store.h"
#include "flow/game_controller.h"

namespace {

using controller_scene::ControllerScene;

std::string Picture(const Card& card) {
  // An image without a sprite yields an empty name, which fails the face check below instead of
  // dereferencing nothing.
  const auto& sprite = card.image()->sprite();
  return sprite ? sprite->name : "";
}

// Every card lies on its place in a column or an undealt stock pile, as a child of its pile; the
// top card of every column shows its face.
void ExpectEveryCardInPlace(ControllerScene& scene) {
  Game& game = *scene.game;
  // Pile positions are in the table's own space while node positions are read in world space, so
  // they are converted before comparing.
  const eng::Affine tableToWorld = scene.table->LocalToWorld();
  for (GameHeap& gh : game.GHS()) {
    for (int i = 0; i < gh.Count(); ++i) {
      const Card& card = *gh.Item(i);
      SCOPED_TRACE(testing::Message() << "column " << game.GetGameHeapIndex(&gh) << " card " << i);
      EXPECT_EQ(card.node()->parent(), gh.node());
      const eng::Vec2 place = tableToWorld.Apply(gh.Pos(&card).xy());
      const eng::Vec3 at = card.node()->WorldPosition();
      EXPECT_NEAR(at.x, place.x, 0.5f);
      EXPECT_NEAR(at.y, place.y, 0.5f);
    }
    // A fatal failure here leaves only this helper; the calling test carries on.
    ASSERT_NE(gh.Top(), nullptr);
    EXPECT_TRUE(gh.Top()->Front());
    // The picture is checked apart from the Front flag, since a card could be marked face up and
    // still show its back. The name has to begin with "face".
    EXPECT_EQ(Picture(*gh.Top()).rfind("face", 0), 0u) << Picture(*gh.Top());
  }
  // Counts columns and stock together, so a card that ended up in no pile makes the sum fall short
  // of 48.
  size_t placed = 0;
  for (const GameHeap& gh : game.GHS()) placed += gh.Count();
  for (StandbyHeap& sh : game.SHS()) {
    if (sh.IsNull()) continue;
    placed += sh.List().size();
    for (const Card* card : sh.List()) EXPECT_EQ(card->node()->parent(), sh.node());
  }
  EXPECT_EQ(placed, 48u);
}

TEST(DealingStatesTest, ANewGameEndsInPlayWithEveryCardInPlace) {
  struct DealCase {
    const char* name;
    int launchesBefore;
    GameState path;
  };
  const DealCase cases[] = {
      {"first launch, under the tutorial", 0, GameState::FirstSendCardState},
      {"later launch, animated", 1, GameState::InitSendCardState},
  };
  for (const DealCase& dc : cases) {
    SCOPED_TRACE(dc.name);
    auto store = eng::PrefStore::InMemory();
    ControllerScene scene(*store);
    scene.SetLaunchesBefore(dc.launchesBefore);
    scene.Build();
    // Waiting for the dealing state first proves which path was taken; reaching Player alone would
    // not tell the two cases apart.
    ASSERT_TRUE(scene.RunUntil(dc.path));
    ASSERT_TRUE(scene.RunUntil(GameState::Player));
    EXPECT_TRUE(scene.game->Playing());
    EXPECT_TRUE(scene.game->CanPlay());
    ExpectEveryCardInPlace(scene);
    EXPECT_EQ(scene.bar.calls.back(), "hint on");
    // The clock waits for the first move.
    scene.h.Seconds(1);
    EXPECT_EQ(scene.game->TimesSet(), 0.0f);
  }
}

TEST(DealingStatesTest, TheDealWaitsWhileAnInterstitialIsOnScreen) {
  auto store = eng::PrefStore::InMemory();
  ControllerScene scene(*store);
  scene.SetLaunchesBefore(1);
  // Set before the scene is built, so that the deal finds the advertisement already showing when
  // its state begins.
  scene.ads.onScreen = true;
  scene.Build();
  ASSERT_TRUE(scene.RunUntil(GameState::InitSendCardState));
  scene.h.Seconds(3);
  EXPECT_TRUE(scene.controller->IsState(GameState::InitSendCardState));
  // A card already listed in a column must still hang from GameFront, which shows that the deal
  // has not moved it to its pile.
  for (GameHeap& gh : scene.game->GHS())
    for (int i = 0; i < gh.Count(); ++i) EXPECT_EQ(gh.Item(i)->node()->parent(), scene.game->GameFront());
  scene.ads.onScreen = false;
  ASSERT_TRUE(scene.RunUntil(GameState::Player));
  ExpectEveryCardInPlace(scene);
}

TEST(DealingStatesTest, AResizeDuringTheDealEndsItAtOnceWithEveryCardInPlace) {
  auto store = eng::PrefStore::InMemory();
  ControllerScene scene(*store);
  scene.SetLaunchesBefore(1);
  scene.Build();
  ASSERT_TRUE(scene.RunUntil(GameState::InitSendCardState));
  // Twelve frames take the scene into the deal, and the assertion after them makes sure it has not
  // finished, so the resize really falls in the middle.
  scene.h.Frames(12);
  ASSERT_TRUE(scene.controller->IsState(GameState::InitSendCardState));
  scene.h.app().scene().SetScreenSize({960, 540});
  scene.h.Frames(1);
  EXPECT_TRUE(scene.controller->IsState(GameState::Player));
  EXPECT_EQ(scene.layout->CurrentLayout(), 2);
  ExpectEveryCardInPlace(scene);
}

TEST(DealingStatesTest, ARestoredGameShowsItsSavedCounters) {
  struct RestoreCase {
    const char* name;
    int moves;
    std::string log;
    bool undoGreyed;
  };
  // The undo button follows the undo log and not the move count: five moves with an empty log
  // still leave it greyed.
  const RestoreCase cases[] = {
      {"no move yet", 0, "", true},
      {"moves with a record to undo", 7, "1-2", false},
      // Every record was undone before the save: nothing to undo, whatever the count says.
      {"moves with every record undone", 5, "", true},
  };
  const DealOrder order = IdentityDealOrder();
  for (const RestoreCase& rc : cases) {
    SCOPED_TRACE(rc.name);
    auto store = eng::PrefStore::InMemory();
    ControllerScene scene(*store);
    scene.SetLaunchesBefore(1);
    SavedGame saved;
    saved.playing = true;
    saved.dealOrder.assign(order.begin(), order.end());
    saved.undoInfo = rc.log;
    saved.steps = 3;
    saved.moves = rc.moves;
    saved.time = 42.5f;
    saved.score = 480;
    saved.undoCount = 2;
    saved.hintCount = 1;
    // The game has to be saved before Build, so that the launch finds it and takes the restoring
    // path.
    scene.Data().SaveGame(saved);
    scene.Build();
    ASSERT_TRUE(scene.RunUntil(GameState::DataSendCardState));
    Game& game = *scene.game;
    EXPECT_EQ(game.Moves(), rc.moves);
    // 42.5 is exact in binary, so comparing for equality is sound; the top bar shows it without
    // the fraction, as 42.
    EXPECT_EQ(game.TimesSet(), 42.5f);
    EXPECT_EQ(game.Scores(), 480);
    EXPECT_EQ(game.steps(), 3);
    EXPECT_EQ(game.undoCount(), 2);
    EXPECT_EQ(game.hintCount(), 1);
    const auto& shown = scene.topBar.calls;
    EXPECT_EQ(std::vector<std::string>(shown.end() - 3, shown.end()),
              (std::vector<std::string>{"moves " + std::to_string(rc.moves), "time 42", "score 480"}));
    const auto& bar = scene.bar.calls;
    // Searches from the end because other bar calls may follow the last one about undo, and only
    // that last one decides how the button looks.
    const auto lastUndo = std::find_if(bar.rbegin(), bar.rend(), [](const std::string& s) { return s.rfind("undo", 0) == 0; });
    ASSERT_NE(lastUndo, bar.rend());
    EXPECT_EQ(*lastUndo, rc.undoGreyed ? "undo off" : "undo on");
    EXPECT_EQ(game.GetUndoInfoStr(), rc.log);
    ASSERT_TRUE(scene.RunUntil(GameState::Player));
    ExpectEveryCardInPlace(scene);
  }
}

// Lays out a table on which dealing stock pile 2 completes runs in columns 1 and 4: each holds a
// movable run of ranks 5 to 1, and the pile gives every column a rank 0. One suit throughout.
void LayTwoRunsBeforeTheDeal(Game& game) {
  TableModel& table = game.Table();
  table.Clear();
  auto card = [&](int id) -> Card* {
    Card* c = &table.AllCards()[id];
    c->SetFront(true);
    return c;
  };
  const std::vector<Card*> runA{card(5), card(4), card(3), card(2), card(1)};
  const std::vector<Card*> runB{card(11), card(10), card(9), card(8), card(7)};
  table.GHS()[1].Push(runA);
  table.GHS()[4].Push(runB);
  // Four cards of rank 3, for the columns without a run. A rank 0 dealt onto a 3 completes
  // nothing, so only columns 1 and 4 can finish.
  const int threes[] = {15, 21, 27, 33};
  const int others[] = {0, 2, 3, 5};
  for (int i = 0; i < 4; ++i) {
    const std::vector<Card*> one{card(threes[i])};
    table.GHS()[others[i]].Push(one);
  }
  // Listed in column order: card 0 goes to column 1 and ends the run 5 to 1, card 6 goes to column
  // 4 and ends the run 11 to 7.
  for (int id : {12, 0, 18, 24, 6, 30}) {
    table.AllCards()[id].SetFront(false);
    table.SHS()[2].Push(table.AllCards()[id]);
  }
  for (GameHeap& gh : game.GHS()) gh.ResetCardPos(nullptr, false);
}

std::vector<int> Ids(const std::vector<Card*>& cards) {
  std::vector<int> ids;
  for (const Card* c : cards) ids.push_back(c->GetId());
  return ids;
}

TEST(DealingStatesTest, AStockDealChecksTheColumnsInOrder) {
  auto store = eng::PrefStore::InMemory();
  ControllerScene scene(*store);
  scene.SetLaunchesBefore(1);
  GameController& c = scene.BuildAndPlay();
  ASSERT_TRUE(c.IsState(GameState::Player));
  Game& game = *scene.game;
  LayTwoRunsBeforeTheDeal(game);

  c.SendStandby();
  EXPECT_TRUE(c.IsState(GameState::SendStandby));
  ASSERT_TRUE(scene.RunUntil(GameState::Player));

  // The finished piles fill in the order the columns are checked, so column 1's run takes the
  // first and column 4's the second.
  EXPECT_EQ(Ids(game.CHS()[0].List()), (std::vector<int>{5, 4, 3, 2, 1, 0}));
  EXPECT_EQ(Ids(game.CHS()[1].List()), (std::vector<int>{11, 10, 9, 8, 7, 6}));
  EXPECT_TRUE(game.CHS()[2].List().empty());
  EXPECT_EQ(game.GHS()[1].Count(), 0);
  EXPECT_EQ(game.GHS()[4].Count(), 0);
  // The deal counts as one move; the two runs it completes add none, though each has its own line
  // in the undo log.
  EXPECT_EQ(game.Moves(), 1);
  // The deal, then column 1's run after one step, then column 4's after none.
  EXPECT_EQ(game.GetUndoInfoStr(), "1-2\n3-0 1 0 1\n3-1 4 0 0");
}

}  // namespace
