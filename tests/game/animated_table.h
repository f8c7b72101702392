#pragma once
// A table in a running headless app, so that its tweens and delayed calls play out frame by
// frame, laid out in portrait; with a check that every card lies where the model puts it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/scene.h"
#include "fake_services.h"
#include "flow/game.h"
#include "play/action_magic.h"
#include "play/hint_service.h"
#include "support/harness.h"
#include "table_fixture.h"

class CountingMagic final : public MagicRefund {
 public:
  void GiveBackMagic() override { ++given; }
  int given = 0;
};

class CountingHints final : public HintService {
 public:
  void UpdateHints() override {}
  void Hint() override {}
  void StopHint() override { ++stops; }
  void AutoHintOnUpdate(float) override {}
  int stops = 0;
};

struct AnimatedTable {
  AnimatedTable() {
    eng::Node* table = harness.app().scene().root().AddChild("Table");
    game = std::make_unique<Game>(*table, harness.app().tweens(),
                                  TableServices{&data, &styles, &sprites, &outcomes, &outcomes, &bars, &bars, &layout,
                                                nullptr, &random, nullptr, &magic});
    game->Init();
    layout.Change(0);
  }
  // Frames covering `seconds` of play.
  void Play(float seconds) { harness.Seconds(seconds); }
  // The deal of a new game, with every card put in its place at once.
  void DealAtRest(int difficulty = 2) {
    data.settingDifficulty = difficulty;
    game->NewRandom();
    AtRest();
  }

  // An empty table at four suits, for laying columns by hand.
  void ClearAtFourSuits() {
    data.gameDifficult = 2;
    game->ResetGame();
    game->SetCardsSuit();
  }
  Card& C(int rank, int suit, int copy = 0) { return game->AllCards()[table_fixture::IdOf(rank, suit, copy)]; }
  // `down` face down, then `stuck` and `movable` face up, ending exactly as the column's
  // unmovable cards and movable run.
  void Lay(GameHeap& gh, std::initializer_list<Card*> down, std::initializer_list<Card*> stuck,
           std::initializer_list<Card*> movable) {
    for (Card* c : down) gh.PushByInit(*c);
    for (Card* c : stuck) c->SetFront(true);
    for (Card* c : movable) c->SetFront(true);
    if (stuck.size() > 0) gh.Push(std::vector<Card*>(stuck));
    if (movable.size() > 0) gh.Push(std::vector<Card*>(movable));
    EXPECT_EQ(gh.UnMove().size(), stuck.size()) << "the boundary must break the run";
  }
  // Every pile's cards in place at once, showing what the model says.
  void AtRest() {
    for (StandbyHeap& sh : game->SHS())
      if (!sh.IsNull()) sh.MoveToHeap(false, nullptr);
    for (CompleteHeap& ch : game->CHS()) ch.MoveToHeap(false, nullptr);
    for (GameHeap& gh : game->GHS()) {
      gh.ResetCardPos(nullptr, false);
      gh.SetCardFilp(false);
    }
  }

  testing_support::Harness harness{540, 960};
  fakes::MemoryTableData data;
  fakes::RecordingBars bars;
  fakes::RecordingOutcomes outcomes;
  fakes::NamedSprites sprites;
  fakes::Styles styles;
  fakes::ManualLayout layout;
  CountingMagic magic;
  eng::Random random{7};
  std::unique_ptr<Game> game;
};

inline bool Near(eng::Vec3 a, eng::Vec3 b) { return std::abs(a.x - b.x) < 0.01f && std::abs(a.y - b.y) < 0.01f; }

// Where the nodes disagree with the model, empty when they agree: every card of a column is a
// child of the column node, in column order, at its Pos, showing its face or back as the model
// says; every card of an undealt stock pile or a slot is a child of that pile at its spot.
inline std::string NodeViolations(Game& game) {
  std::string out;
  const auto check = [&out](const Card& card, const eng::Node* pile, eng::Vec3 at, const std::string& where) {
    const eng::Node* node = card.node();
    if (node->parent() != pile) out += "card " + std::to_string(card.GetId()) + " is not a child of " + where + "\n";
    if (!Near(node->WorldPosition(), at)) out += "card " + std::to_string(card.GetId()) + " is off its place in " + where + "\n";
    const std::string picture = card.image()->sprite() ? card.image()->sprite()->name : "";
    if ((picture.rfind("face", 0) == 0) != card.Front())
      out += "card " + std::to_string(card.GetId()) + " shows the wrong side in " + where + "\n";
  };
  for (GameHeap& gh : game.GHS()) {
    const std::string where = gh.node()->name();
    int lastSibling = -1;
    for (int i = 0; i < gh.Count(); ++i) {
      const Card& card = *gh.Item(i);
      check(card, gh.node(), gh.Pos(&card), where);
      if (card.node()->SiblingIndex() <= lastSibling) out += where + " holds card " + std::to_string(card.GetId()) + " out of order\n";
      lastSibling = card.node()->SiblingIndex();
    }
  }
  for (StandbyHeap& sh : game.SHS())
    if (!sh.IsNull())
      for (const Card* card : sh.List()) check(*card, sh.node(), sh.Pos(card), sh.node()->name());
  for (CompleteHeap& ch : game.CHS())
    for (const Card* card : ch.List()) check(*card, ch.node(), ch.Pos(card), ch.node()->name());
  return out;
}
