#pragma once
// The useful moves of a table, in the order the hints show them: moves that complete a run, moves
// onto a card of the same suit, moves onto another suit, partial moves that lead toward a
// completion, then moves of buried runs into the first empty column. Within each group the moves
// come by target column, then by source column. The working lists are kept between rebuilds, so
// a rebuild allocates nothing once they have grown.
#include <vector>

class Card;
class GameHeap;
class TableModel;

// One hint: move the run that starts at `card` onto the end of `heap`.
struct HintAction {
  Card* card = nullptr;
  GameHeap* heap = nullptr;
  bool operator==(const HintAction&) const = default;
};

class HintList {
 public:
  // Rebuilds the list for the table as it is now.
  void UpdateHints(const TableModel& table);
  const std::vector<HintAction>& hintActions() const { return hintActions_; }
  bool empty() const { return hintActions_.empty(); }
  int size() const { return static_cast<int>(hintActions_.size()); }
  // The empty columns of the table the list was built for.
  const std::vector<GameHeap*>& nullHeap() const { return nullHeap_; }
  void Clear();

  // Whether the ranks below `card` can be supplied, down to rank 0, by the same-suit runs of the
  // other columns.
  static bool FindCanComplete(const TableModel& table, const Card& card);

 private:
  void AddHintsOnto(const TableModel& table, GameHeap& target);
  void AddEmptyColumnHints(const TableModel& table);

  std::vector<HintAction> hintActions_;
  std::vector<HintAction> sameSuit_;
  std::vector<HintAction> unSameSuit_;
  std::vector<HintAction> resolution_;
  std::vector<GameHeap*> nullHeap_;
};
