#pragma once
// One use of the magic wand: buried cards moved face up onto the ends of other columns.
#include <memory>
#include <span>
#include <vector>

#include "play/action.h"

class Card;
class GameHeap;

// The player's wands, as the undo of a magic use gives one back. The game controller implements
// it; the null default only says once in the debug log that there is nothing to give back to.
class MagicRefund {
 public:
  virtual ~MagicRefund() = default;
  // The wand count + 1 (its counter refreshed) and the wands used in this game − 1, not below 0.
  virtual void GiveBackMagic() = 0;
};

class NullMagicRefund final : public MagicRefund {
 public:
  void GiveBackMagic() override;
};

class ActionMagic final : public IAction {
 public:
  struct magicInfo {
    int fPos;     // position code of the card in its source column before it moved
    int fHeapId;  // source column
    int tHeapId;  // target column
    bool operator==(const magicInfo&) const = default;
  };
  // One card the wand moves, and the column it goes to.
  struct Move {
    Card* card;
    GameHeap* to;
  };

  explicit ActionMagic(std::vector<magicInfo> infos) : infos_(std::move(infos)) {}

  // Moves each card in order (face up, out of its column's buried cards, onto the end of its
  // target) in the model and answers the record; none, changing nothing, when the list is empty
  // or a card is not buried (face down or unmovable) in a column other than its target.
  static std::unique_ptr<ActionMagic> Perform(TableModel& table, std::span<const Move> moves);

  ActionType Type() const override { return ActionType::Magic; }
  bool Redo(TableModel& table) const override;
  bool UndoModel(TableModel& table) const override;
  // The wand given back; every moved card goes back where it came from (face down again when it
  // was), every column is re-laid; calls back move time + 0.1 s later.
  void Undo(Game& game, std::function<void()> callback) override;
  using IAction::Undo;
  // "{0}-{1}": kind, then each info as compact JSON, separated by single spaces.
  std::string ToData() const override;

  const std::vector<magicInfo>& infos() const { return infos_; }

 private:
  std::vector<magicInfo> infos_;
};
