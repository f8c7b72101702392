#pragma once
// A move of a run from one column to another.
#include <memory>

#include "play/action.h"

class Card;
class GameHeap;

class ActionPlay final : public IAction {
 public:
  ActionPlay(int cardCount, int fHeapId, int tHeapId, bool filp)
      : cardCount_(cardCount), fHeapId_(fHeapId), tHeapId_(tHeapId), filp_(filp) {}

  // Moves `card` and the cards above it onto `to` in the model and answers the record of the
  // move; none, changing nothing, unless `card` is in the movable run of another column of
  // `table` and `to` accepts it (CanPush).
  static std::unique_ptr<ActionPlay> Perform(TableModel& table, Card& card, GameHeap& to);

  ActionType Type() const override { return ActionType::Play; }
  bool Redo(TableModel& table) const override;
  bool UndoModel(TableModel& table) const override;
  // One step fewer, the turn-up's 10 points back and the card turned down again with its flip;
  // the run goes back and both columns are re-laid; calls back when the source's cards arrived.
  void Undo(Game& game, std::function<void()> callback) override;
  using IAction::Undo;
  // "{0}-{1} {2} {3} {4}": kind, card count, source, target, 1 when a card was turned up.
  std::string ToData() const override;

  int cardCount() const { return cardCount_; }
  int fHeapId() const { return fHeapId_; }
  int tHeapId() const { return tHeapId_; }
  // The move exposed a face-down card, which was turned up.
  bool filp() const { return filp_; }

 private:
  int cardCount_;
  int fHeapId_;
  int tHeapId_;
  bool filp_;
};
