#pragma once
// One use of the magic wand: buried cards moved face up onto the ends of other columns.
#include <memory>
#include <span>
#include <vector>

#include "play/action.h"

class Card;
class GameHeap;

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
  // "{0}-{1}": kind, then each info as compact JSON, separated by single spaces.
  std::string ToData() const override;

  const std::vector<magicInfo>& infos() const { return infos_; }

 private:
  std::vector<magicInfo> infos_;
};
