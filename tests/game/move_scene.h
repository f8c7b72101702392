#pragma once
// The running game scene with the card input on every card, and a table the test lays out by
// hand: four suits, chosen columns and full foundation slots, on a simple geometry of its own
// (cards 80 x 120, columns side by side at a chosen spacing), so that card places are round
// numbers.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

#include "controller_scene.h"
#include "core/card.h"
#include "engine/pointer.h"
#include "engine/pref_store.h"
#include "flow/card_input.h"
#include "table_fixture.h"

namespace move_scene {

inline constexpr eng::Vec2 kCard{80, 120};
inline constexpr float kColumnY = 150;

struct Column {
  std::vector<Card*> down, stuck, movable;
};

class MoveScene {
 public:
  explicit MoveScene(int width = 540, int height = 960)
      : store_(eng::PrefStore::InMemory()), scene(*store_, width, height) {
    scene.BuildAndPlay();
    EXPECT_TRUE(controller().IsState(GameState::Player)) << "the first deal did not reach play";
    input = std::make_unique<CardInput>(game(), CardInputServices{});
    input->Attach();
  }
  ~MoveScene() { input.reset(); }

  Game& game() { return *scene.game; }
  GameController& controller() { return *scene.controller; }
  eng::Input& pointer() { return scene.h.app().input(); }
  void Frames(int n) { scene.h.Frames(n); }
  GameHeap& Gh(int i) { return game().GHS()[i]; }
  // Card (rank, suit) of the four-suit deck, `copy` 0 or 1.
  Card& C(int rank, int suit, int copy = 0) { return game().AllCards()[table_fixture::IdOf(rank, suit, copy)]; }
  // The six cards 5 down to 0 of one suit and copy.
  std::vector<Card*> Run(int suit, int copy, int from = 5, int to = 0) {
    std::vector<Card*> run;
    for (int r = from; r >= to; --r) run.push_back(&C(r, suit, copy));
    return run;
  }

  // A fresh table at four suits with these columns (the rest empty) and `fullSlots` foundation
  // slots holding complete runs taken from `slotRuns` ({suit, copy} pairs), laid out at once on
  // columns `spacing` apart. The game is in play, no move made, the log empty.
  void Arrange(const std::vector<Column>& columns, float spacing = 100,
               std::initializer_list<std::pair<int, int>> slotRuns = {}) {
    Game& g = game();
    g.SetPlaying(false);
    g.ResetGame();
    g.SetPlaying(true);
    g.Table().SetCardsSuit(2);
    for (size_t i = 0; i < columns.size(); ++i) Lay(Gh(static_cast<int>(i)), columns[i]);
    int slot = 0;
    for (auto [suit, copy] : slotRuns) {
      std::vector<Card*> run = Run(suit, copy);
      for (Card* c : run) c->SetFront(true);
      g.CHS()[slot++].Push(run);
    }
    PlaceColumns(spacing);
  }

  // Puts the columns at x = (i - 2.5) * spacing, y = kColumnY, sizes cards and slots, and lays
  // every card in place without animation.
  void PlaceColumns(float spacing) {
    Game& g = game();
    for (CompleteHeap& ch : g.CHS())
      if (eng::Node* n = ch.node()) n->set_size(kCard);
    for (Card& c : g.AllCards())
      if (eng::Node* n = c.node()) n->set_size(kCard);
    for (int i = 0; i < 6; ++i) Gh(i).node()->set_local_position({(i - 2.5f) * spacing, kColumnY, 0});
    for (int i = 0; i < 6; ++i) {
      Gh(i).SetCardColor();
      Gh(i).ResetCardPos({}, false);
      Gh(i).SetCardFilp(false);
    }
    for (CompleteHeap& ch : g.CHS()) ch.MoveToHeap(false, {});
    Frames(1);
  }

  // Where the card lies in scene space (the table sits at the scene's origin).
  eng::Vec2 At(const Card& c) {
    const eng::Vec3 p = c.node()->WorldPosition();
    return {p.x, p.y};
  }
  // Where the column's next card would lie.
  eng::Vec2 NextPlace(int column) {
    const eng::Vec3 p = Gh(column).Pos(nullptr);
    return {p.x, p.y};
  }

  void Tap(const Card& c) { scene.h.Tap(At(c)); }
  // Taps the strip of the card that the cards lying over it leave in view.
  void TapStrip(const Card& c) { scene.h.Tap(At(c) + eng::Vec2{0, 50}); }
  // Presses on the card (`grip` from its centre) and moves the pointer by `by` in `steps` equal
  // steps, without releasing.
  void Press(const Card& c, eng::Vec2 by, int steps = 4, eng::Vec2 grip = {}) {
    const eng::Vec2 from = At(c) + grip;
    pointer().PointerDown(from);
    Frames(1);
    for (int i = 1; i <= steps; ++i) {
      pointer().PointerMove(from + by * (static_cast<float>(i) / steps));
      Frames(1);
    }
  }
  void Release() {
    pointer().PointerUp(pointer().position());
    Frames(1);
  }
  // Drags the card's run so that the dragged card hangs exactly at `place` (front layer space)
  // and releases it there. A card with others over it is gripped by its strip in view.
  void DropAt(Card& c, eng::Vec3 place, eng::Vec2 grip = {}) {
    Press(c, {0, -40}, 4, grip);
    ASSERT_TRUE(c.isDrag()) << "the press did not start a drag";
    c.node()->set_local_position(place);
    Release();
  }

  // Runs frames until the waiting state is current again (at least one frame).
  bool Settle(int maxFrames = 600) {
    Frames(1);
    return scene.RunUntil(GameState::Player, maxFrames);
  }

  std::unique_ptr<CardInput> input;

 private:
  static void Lay(GameHeap& gh, const Column& col) {
    for (Card* c : col.down) gh.PushByInit(*c);
    for (Card* c : col.stuck) c->SetFront(true);
    for (Card* c : col.movable) c->SetFront(true);
    if (!col.stuck.empty()) gh.Push(col.stuck);
    if (!col.movable.empty()) gh.Push(col.movable);
    ASSERT_EQ(table_fixture::Ids(gh.UnMove()), table_fixture::Ids(col.stuck)) << "the boundary must break the run";
    ASSERT_EQ(table_fixture::Ids(gh.CanMove()), table_fixture::Ids(col.movable));
  }

  std::unique_ptr<eng::PrefStore> store_;

 public:
  controller_scene::ControllerScene scene;
};

}  // namespace move_scene
