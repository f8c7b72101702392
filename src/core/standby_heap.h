#pragma once
// One stock pile of six face-down cards. Dealing it turns the whole pile over and gives its card i
// to column i; the pile keeps its list afterwards so that the deal can be taken back.
#include <functional>
#include <span>
#include <vector>

#include "core/i_heap.h"
#include "engine/handle.h"
#include "engine/node.h"

class Card;
class GameHeap;

class StandbyHeap : public IHeap, public eng::Trackable {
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
  // The pile's own spot, whatever the card.
  eng::Vec3 Pos(const Card* c) const override;
  void Clear();

  // Brings the pile's cards onto its spot, in list order: each shows its picture at once (a
  // face-down card its back), moves over the card move time when `ani` (else at once) and
  // becomes the last child of the pile node as it arrives. `callback` (may be empty) runs
  // through the delayed-call service move time + 0.1 s later when `ani`, else before returning.
  void MoveToHeap(bool ani, std::function<void()> callback);
  // After a deal (Pop): re-lays, with animation, the column of every card of the pile in list
  // order, then brings each card to the front of its siblings so the new cards are drawn above
  // the columns. `callback` (may be empty) runs through the delayed-call service after the move
  // time. Always animated.
  void MoveToGameHeap(std::function<void()> callback);
  // The same; `ani` is not used.
  void MoveToGameHeap(bool ani, std::function<void()> callback);

 private:
  bool isNull_ = false;
  std::vector<Card*> list_;
  eng::Handle<eng::Node> node_;
};
