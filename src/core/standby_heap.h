#pragma once
// One stock pile of six face-down cards. Dealing it turns the whole pile over and gives its card i
// to column i; the pile keeps its list afterwards so that the deal can be taken back.
#include <span>
#include <vector>

#include "core/i_heap.h"
#include "engine/handle.h"
#include "engine/node.h"

class Card;
class GameHeap;

class StandbyHeap : public IHeap {
 public:
  StandbyHeap() = default;
  StandbyHeap(const StandbyHeap&) = delete;
  StandbyHeap& operator=(const StandbyHeap&) = delete;

  // Backs the pile by its scene node (its spot on the table).
  void Attach(eng::Node* node) { node_ = node; }
  eng::Node* node() const { return node_.Get(); }

  // The pile has been dealt out.
  bool IsNull() const { return isNull_; }
  const std::vector<Card*>& List() const { return list_; }

  // Dealing the pile: the card joins it and remembers it.
  void Push(Card& c);
  // Deals the pile into the columns (model only): card i face up onto columns[i].
  void Pop(std::span<GameHeap> columns);
  // Takes the deal back (model only): card i face down out of columns[i]. Every dealt card must
  // be the top card of its column's movable run; otherwise nothing changes and false is answered.
  bool UndoPush(std::span<GameHeap> columns);
  eng::Vec3 Pos(const Card* c) const override;
  void Clear();

 private:
  bool isNull_ = false;
  std::vector<Card*> list_;
  eng::Handle<eng::Node> node_;
};
