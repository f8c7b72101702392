#pragma once
// A deal of one stock pile onto the columns.
#include <memory>

#include "play/action.h"

class ActionStandby final : public IAction {
 public:
  explicit ActionStandby(int standbyIndex) : standbyIndex_(standbyIndex) {}

  // Deals the next stock pile (the undealt one with the highest index) in the model and answers
  // the record; none when every pile is dealt.
  static std::unique_ptr<ActionStandby> Perform(TableModel& table);

  ActionType Type() const override { return ActionType::Standby; }
  // Fits only when the pile is the one the table deals next.
  bool Redo(TableModel& table) const override;
  bool UndoModel(TableModel& table) const override;
  // One step fewer; the pile is undealt again, every column re-laid and the pile's cards fly
  // back face down; calls back when the pile has them (move time + 0.1 s).
  void Undo(Game& game, std::function<void()> callback) override;
  using IAction::Undo;
  // "{0}-{1}": kind, pile index.
  std::string ToData() const override;

  int standbyIndex() const { return standbyIndex_; }

 private:
  int standbyIndex_;
};
