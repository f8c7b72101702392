#pragma once
// One foundation slot: holds one complete run of six cards (rank 5 first), stacked.
#include <span>
#include <vector>

#include "core/i_heap.h"
#include "engine/handle.h"
#include "engine/node.h"
#include "engine/math.h"

class Card;
class GameHeap;

class CompleteHeap : public IHeap {
 public:
  static constexpr int kRunLength = 6;

  CompleteHeap() = default;
  CompleteHeap(const CompleteHeap&) = delete;
  CompleteHeap& operator=(const CompleteHeap&) = delete;

  // Backs the slot by its scene node; its rectangle's size is the card size of the table.
  void Attach(eng::Node* node) { node_ = node; }
  eng::Node* node() const { return node_.Get(); }
  eng::Vec2 Size() const;

  const std::vector<Card*>& List() const { return list_; }
  // The slot does not hold a full run (exactly six cards).
  bool IsNull() const { return list_.size() != kRunLength; }

  // Takes the run; held cards belong to no column.
  void Push(std::span<Card* const> cards);
  // Undo of a completion: the held cards go back on top of `gh`, and the slot is empty.
  void Pop(GameHeap& gh);
  eng::Vec3 Pos(const Card* c) const override;
  void Clear() { list_.clear(); }
  // Every held card shows its picture at once.
  void SetCardFilp(bool ani);

 private:
  std::vector<Card*> list_;
  eng::Handle<eng::Node> node_;
};
