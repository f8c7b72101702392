// The solver on the live table: deal numbers through the new-game path, the background verdict,
// the rewind through the normal undo and the finish button playing a winning line to the win.
#include <gtest/gtest.h>

#include "flow/game.h"
#include "flow/game_controller.h"
#include "game_scene_fixture.h"
#include "play/solver_script.h"
#include "play/solver_table.h"
#include "play/solver_watch.h"

namespace {

bool AtRest(Game& game) { return game.CanPlay(); }

// Plays `step` of a solver's line through the controller's commands and waits for the table to
// come to rest after it.
bool PlayStep(GameSceneFixture& f, const nlohmann::json& step) {
  Game& game = f.scene->game();
  const uint64_t before = game.Revision();
  if (step.contains("deal")) {
    GameController::Instance()->SendStandby();
  } else {
    GameHeap* from = game.Table().ColumnAt(step["from"]);
    const int count = step["count"];
    GameController::Instance()->MoveRun(*from->Item(from->Count() - count), game.Table().ColumnAt(step["to"]));
  }
  return FramesUntil(f, [&] { return game.Revision() != before && AtRest(game); });
}

bool AllFaceUp(Game& game) {
  for (const GameHeap& gh : game.GHS())
    if (!gh.UnKnow().empty()) return false;
  return true;
}

TEST(SolverPlayTest, ADealNumberIsDealtKeptAndReportedWithItsVerdict) {
  GameSceneFixture f;
  f.StartPlaying();
  EXPECT_TRUE(f.host->DealNumber(0, "12x").has_value());
  EXPECT_TRUE(f.host->DealNumber(0, "4294967296").has_value());
  ASSERT_FALSE(f.host->DealNumber(0, "3").has_value());
  Game& game = f.scene->game();
  ASSERT_TRUE(FramesUntil(f, [&] { return AtRest(game); }));
  EXPECT_EQ(game.InitialBrand(), DealOrderForNumber(3));
  ASSERT_TRUE(FramesUntil(f, [&] { return !f.State()["verdict"].is_null(); }));
  const auto state = f.State();
  EXPECT_EQ(state["dealNumber"], 3);
  EXPECT_EQ(state["verdict"], "winnable");
  // The saved game keeps the number across a restart.
  f.Restart();
  f.Start();
  EXPECT_EQ(f.State()["dealNumber"], 3);
  EXPECT_EQ(f.scene->game().InitialBrand(), DealOrderForNumber(3));
}

TEST(SolverPlayTest, RewindUndoesBackToAPositionProvedWinnableAndFinishWins) {
  GameSceneFixture f;
  f.StartPlaying();
  ASSERT_FALSE(f.host->DealNumber(0, "3").has_value());
  Game& game = f.scene->game();
  SolverWatch* watch = f.scene->solverWatch();
  ASSERT_NE(watch, nullptr);
  ASSERT_TRUE(FramesUntil(f, [&] { return AtRest(game) && watch->verdict().has_value(); }));

  // Three steps of a winning line, each checked in the background.
  nlohmann::json line = SolveAnswer(game.Table())["line"];
  ASSERT_GE(line.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(PlayStep(f, line[i]));
    ASSERT_TRUE(FramesUntil(f, [&] { return watch->verdict().has_value(); }));
  }
  const auto target = watch->LastWinnable();
  ASSERT_TRUE(target.has_value());
  ASSERT_LT(*target, game.Actions().size());
  const int undos = game.undoCount();
  const size_t undone = game.Actions().size() - *target;
  ASSERT_TRUE(watch->Rewind());
  ASSERT_TRUE(FramesUntil(f, [&] { return !watch->Rewinding() && AtRest(game); }));
  EXPECT_EQ(game.Actions().size(), *target);
  EXPECT_EQ(game.undoCount(), undos + static_cast<int>(undone));
  EXPECT_EQ(SolveAnswer(game.Table())["verdict"], "winnable");

  // Play on until every card is face up; the finish button then plays the rest to the win.
  line = SolveAnswer(game.Table())["line"];
  for (size_t i = 0; i < line.size() && !AllFaceUp(game); ++i) ASSERT_TRUE(PlayStep(f, line[i]));
  ASSERT_TRUE(AllFaceUp(game));
  ASSERT_TRUE(FramesUntil(f, [&] { return watch->verdict() == solver::Verdict::Winnable; }));
  ASSERT_TRUE(FramesUntil(f, [&] { return f.Press("FinishButton"); }, 60));
  ASSERT_TRUE(FramesUntil(f, [&] { return !game.Playing(); }, 20000));
  EXPECT_EQ(game.Table().GetCompleteHeap(), nullptr);
}

}  // namespace
