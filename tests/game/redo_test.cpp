// Redo: what undo took back comes back, for each kind of record, with the counters of the
// action itself; a new action or a new deal leaves nothing to redo; and the keys that ask for it.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "move_scene.h"
#include "ui/ui_manager.h"
#include "ui/ui_new_game_panel.h"

namespace {

using move_scene::Column;
using move_scene::MoveScene;

struct Counters {
  int score, moves, steps;
  std::string log;
  bool operator==(const Counters&) const = default;
};

Counters Read(Game& g) { return {g.Scores(), g.Moves(), g.steps(), g.GetUndoInfoStr()}; }

std::ostream& operator<<(std::ostream& os, const Counters& c) {
  return os << "score " << c.score << " moves " << c.moves << " steps " << c.steps << " log [" << c.log << "]";
}

struct RedoCase {
  const char* name;
  // Lays the table (or leaves the dealt one) and answers the action to play.
  std::function<std::function<void(MoveScene&)>(MoveScene&)> lay;
  int records;  // records the action adds to the log
};

void PrintTo(const RedoCase& c, std::ostream* os) { *os << c.name; }

class Redo : public ::testing::TestWithParam<RedoCase> {};

TEST_P(Redo, GivesBackWhatUndoTookWithTheActionsOwnCounters) {
  const RedoCase& tc = GetParam();
  MoveScene m;
  const auto act = tc.lay(m);
  Game& g = m.game();
  act(m);
  ASSERT_TRUE(m.Settle());
  ASSERT_EQ(g.Actions().size(), static_cast<size_t>(tc.records));
  const table_fixture::TableSnapshot after = table_fixture::Snap(g.Table());
  const Counters done = Read(g);
  EXPECT_FALSE(g.CanRedo());

  m.controller().TableUndo();
  ASSERT_TRUE(m.Settle());
  ASSERT_TRUE(g.CanRedo());
  EXPECT_TRUE(g.Actions().empty());

  SDL_KeyboardEvent ctrlY{};
  ctrlY.type = SDL_KEYDOWN;
  ctrlY.keysym.sym = SDLK_y;
  ctrlY.keysym.mod = KMOD_LCTRL;
  m.controller().OnKey(ctrlY);
  ASSERT_TRUE(m.Settle());

  EXPECT_EQ(table_fixture::Snap(g.Table()), after);
  Counters expected = done;
  expected.moves += 1;  // a move undone and redone counts twice, as undo takes no move back
  EXPECT_EQ(Read(g), expected);
  EXPECT_FALSE(g.CanRedo());
  // Every card lies where its pile lays it.
  for (int i = 0; i < 6; ++i)
    for (int k = 0; k < m.Gh(i).Count(); ++k) {
      const Card* c = m.Gh(i).Item(k);
      EXPECT_NEAR(m.At(*c).y, m.Gh(i).Pos(c).y, 1e-3) << "column " << i;
      EXPECT_FLOAT_EQ(c->node()->local_scale().x, 1.0f);
    }
  for (const CompleteHeap& ch : g.CHS())
    for (const Card* c : ch.List()) EXPECT_EQ(c->node()->parent(), ch.node());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Redo,
    ::testing::Values(
        RedoCase{"MoveTurningACardUp",
                 [](MoveScene& m) {
                   m.Arrange({{{&m.C(5, 2)}, {}, {&m.C(2, 0)}}, {{}, {}, {&m.C(3, 1)}}});
                   return [](MoveScene& s) { s.controller().PushAll(s.C(2, 0)); };
                 },
                 1},
        RedoCase{"StockDeal",
                 [](MoveScene&) { return [](MoveScene& s) { s.controller().SendStandby(); }; }, 1},
        RedoCase{"MoveCompletingARun",
                 [](MoveScene& m) {
                   m.Arrange({{{&m.C(5, 3)}, {}, m.Run(0, 0, 5, 1)}, {{}, {}, {&m.C(0, 0)}}});
                   m.game().set_steps(3);
                   return [](MoveScene& s) { s.controller().PushAll(s.C(0, 0)); };
                 },
                 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RedoRules, ANewActionOrANewDealLeavesNothingToRedo) {
  MoveScene m;
  Game& g = m.game();
  m.Arrange({{{}, {}, {&m.C(2, 0)}}, {{}, {}, {&m.C(3, 1)}}, {{}, {}, {&m.C(3, 2)}}});
  m.controller().PushAll(m.C(2, 0));
  ASSERT_TRUE(m.Settle());
  m.controller().TableUndo();
  ASSERT_TRUE(m.Settle());
  ASSERT_TRUE(g.CanRedo());
  m.controller().PushAll(m.C(3, 1));  // another move instead
  ASSERT_TRUE(m.Settle());
  EXPECT_FALSE(g.CanRedo());
  const std::string log = g.GetUndoInfoStr();
  m.controller().TableRedo();
  ASSERT_TRUE(m.Settle());
  EXPECT_EQ(g.GetUndoInfoStr(), log) << "nothing was redone";

  m.controller().TableUndo();
  ASSERT_TRUE(m.Settle());
  ASSERT_TRUE(g.CanRedo());
  m.controller().NewRandomGame();
  ASSERT_TRUE(m.Settle(1200));
  EXPECT_FALSE(g.CanRedo());
}

// N and R in a game in progress open the new-game panel with their choice ready; Enter takes it.
// On a table nothing was done on they deal at once, as before.
TEST(TableKeys, NAndRAskFirstDuringAGameAndEnterConfirms) {
  MoveScene m;
  Game& g = m.game();
  const auto press = [&](SDL_Keycode sym) {
    SDL_KeyboardEvent e{};
    e.type = SDL_KEYDOWN;
    e.keysym.sym = sym;
    m.controller().OnKey(e);
    m.Frames(2);
  };
  m.scene.source.panels[UIPanelType::newgame] =
      R"({"name":"newgame","size":[300,300],"image":{},"children":[)"
      R"({"name":"RandomGame","pos":[0,60],"size":[200,60],"image":{},"button":{}},)"
      R"({"name":"RePlayGame","pos":[0,-60],"size":[200,60],"image":{},"button":{}},)"
      R"({"name":"CloseButton","pos":[120,120],"size":[40,40],"image":{},"button":{}}]})";
  PanelHooks hooks;
  hooks.newRandomGame = [&] { m.controller().NewRandomGame(); };
  hooks.replay = [&] { m.controller().Replay(); };
  m.scene.ui->SetPanelCreator(
      UIPanelType::newgame, [hooks](eng::Node& root) -> UIPanelBase* { return root.AddComponent<UINewGamePanel>(hooks); },
      {"RandomGame", "RePlayGame", "CloseButton"});
  m.Arrange({{{}, {}, {&m.C(2, 0)}}, {{}, {}, {&m.C(3, 1)}}});
  m.controller().PushAll(m.C(2, 0));
  ASSERT_TRUE(m.Settle());
  const std::string log = g.GetUndoInfoStr();

  press(SDLK_r);
  UIManager& ui = *m.scene.ui;
  ASSERT_EQ(ui.GetTop(), UIPanelType::newgame);
  auto* panel = dynamic_cast<UINewGamePanel*>(ui.TopPanel());
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->ready(), UINewGamePanel::RePlayGame);
  EXPECT_EQ(g.GetUndoInfoStr(), log) << "the game is still there";
  press(SDLK_n);
  EXPECT_EQ(panel->ready(), UINewGamePanel::RandomGame);
  press(SDLK_ESCAPE);
  EXPECT_FALSE(ui.WhetherWindowDisplay());
  EXPECT_EQ(g.GetUndoInfoStr(), log);

  press(SDLK_n);
  ASSERT_EQ(ui.GetTop(), UIPanelType::newgame);
  press(SDLK_RETURN);
  ASSERT_TRUE(m.Settle(1200));
  EXPECT_FALSE(ui.WhetherWindowDisplay());
  EXPECT_EQ(g.GetUndoInfoStr(), "") << "a new deal";
  EXPECT_EQ(g.Moves(), 0);

  // Nothing done on this deal: N deals again at once.
  const auto before = g.InitialBrand();
  press(SDLK_n);
  EXPECT_FALSE(ui.WhetherWindowDisplay());
  ASSERT_TRUE(m.Settle(1200));
  EXPECT_NE(g.InitialBrand(), before);
}

}  // namespace

namespace {

// A saved game restored over a table with something to redo leaves nothing to redo.
TEST(RedoRules, ARestoredGameLeavesNothingToRedo) {
  MoveScene m;
  Game& g = m.game();
  m.controller().SendStandby();
  ASSERT_TRUE(m.Settle());
  m.controller().SendStandby();
  ASSERT_TRUE(m.Settle());
  m.controller().TableUndo();
  ASSERT_TRUE(m.Settle());
  ASSERT_TRUE(g.CanRedo());
  m.Frames(2);  // the game is saved at the frame's end
  ASSERT_TRUE(g.DataGame()) << "the saved game restores";
  EXPECT_FALSE(g.CanRedo());
  EXPECT_EQ(g.Actions().size(), 1u);
}

}  // namespace
