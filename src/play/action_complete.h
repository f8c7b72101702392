#pragma once
// A complete run lifted from a column into a foundation slot.
#include <memory>

#include "play/action.h"

class GameHeap;

class ActionComplete final : public IAction {
 public:
  ActionComplete(int completeIndex, int ghIndex, bool filp, int step)
      : completeIndex_(completeIndex), ghIndex_(ghIndex), filp_(filp), step_(step) {}

  // Lifts the complete run on top of `gh` into the first free slot in the model and answers the
  // record, which keeps `step` (the moves since the previous completion); none, changing
  // nothing, when `gh` does not end in a complete run or no slot is free.
  static std::unique_ptr<ActionComplete> Perform(TableModel& table, GameHeap& gh, int step);

  ActionType Type() const override { return ActionType::Complete; }
  // Fits only when the slot is the first free one and the column ends in a complete run.
  bool Redo(TableModel& table) const override;
  bool UndoModel(TableModel& table) const override;
  // The steps back to the stored count, the bonus of that count (and a turn-up's 10) taken off
  // the score and the turned card flipped down again; the run goes back to its column in the
  // model and `callback` runs at once: undoing the record before it animates the column.
  void Undo(Game& game, std::function<void()> callback) override;
  using IAction::Undo;
  // "{0}-{1} {2} {3} {4}": kind, slot, column, 1 when a card was turned up, steps.
  std::string ToData() const override;

  int completeIndex() const { return completeIndex_; }
  int ghIndex() const { return ghIndex_; }
  // Removing the run exposed a face-down card, which was turned up.
  bool filp() const { return filp_; }
  int step() const { return step_; }

 private:
  int completeIndex_;
  int ghIndex_;
  bool filp_;
  int step_;
};
