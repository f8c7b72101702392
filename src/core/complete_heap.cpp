#include "core/complete_heap.h"

#include "core/card.h"
#include "core/game_heap.h"
#include "engine/node.h"

eng::Vec2 CompleteHeap::Size() const {
  const eng::Node* node = node_.Get();
  return node ? node->size() : eng::Vec2{};
}

void CompleteHeap::Push(std::span<Card* const> cards) {
  list_.insert(list_.end(), cards.begin(), cards.end());
  for (Card* c : list_) c->set_gh(nullptr);
}

void CompleteHeap::Pop(GameHeap& gh) {
  gh.Push(list_);
  list_.clear();
}

eng::Vec3 CompleteHeap::Pos(const Card*) const {
  const eng::Node* node = node_.Get();
  return node ? node->local_position() : eng::Vec3{};
}

void CompleteHeap::SetCardFilp(bool) {
  for (Card* c : list_) c->FilpAni(false);
}
