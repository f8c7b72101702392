/*
 * Deals a stock pile into the columns and takes the deal back, with model and pictures kept apart:
 * Pop and UndoPush change only the model, and the move methods then bring the cards on screen
 * after it. The list survives a deal, because UndoPush and MoveToGameHeap still find the dealt
 * cards through it. Whether the pile counts as dealt therefore rests on a flag, not on the list
 * being empty.
 */
#include "core/standby_heap.h"

#include "core/call_after.h"
#include "core/card.h"
#include "core/game_heap.h"
#include "engine/log.h"
#include "engine/node.h"

void StandbyHeap::Push(Card& c) {
  list_.push_back(&c);
  c.set_sh(this);
}

void StandbyHeap::Pop(std::span<GameHeap> columns) {
  isNull_ = true;
  for (size_t i = 0; i < list_.size() && i < columns.size(); ++i) {
    Card* card = list_[i];
    card->SetFront(true);
    columns[i].Push(card->ToCards());
  }
}

bool StandbyHeap::UndoPush(std::span<GameHeap> columns) {
  // All cards are checked before the first one is touched, so a refusal leaves no half-undone
  // deal.
  for (size_t i = 0; i < list_.size(); ++i) {
    if (i >= columns.size() || columns[i].Top() != list_[i] || !columns[i].IsCanMove(*list_[i])) {
      eng::LogError("StandbyHeap.UndoPush: a dealt card is no longer on top of its column");
      return false;
    }
  }
  isNull_ = false;
  for (size_t i = 0; i < list_.size(); ++i) {
    Card* card = list_[i];
    card->SetFront(false);
    card->set_gh(nullptr);
    columns[i].Remove(*card);
  }
  return true;
}

eng::Vec3 StandbyHeap::Pos(const Card*) const {
  const eng::Node* node = node_.Get();
  return node ? node->local_position() : eng::Vec3{};
}

void StandbyHeap::Clear() {
  list_.clear();
  isNull_ = false;
}

void StandbyHeap::MoveToHeap(bool ani, std::function<void()> callback) {
  const float time = ani ? Card::moveTime : 0;
  const std::vector<Card*> cards = list_;
  for (Card* card : cards) {
    card->FilpAni(false);
    card->MoveTo(Pos(card), time, [card = eng::Handle<Card>(card), pile = node_] {
      // The card or the pile may be gone by the time the move ends, so both handles are looked up
      // again here.
      Card* c = card.Get();
      eng::Node* node = c ? c->node() : nullptr;
      if (node && pile) node->SetParent(pile.Get(), true);
    });
  }
  if (!callback) return;
  if (ani) {
    CallAfter(time + 0.1f, std::move(callback), {eng::Handle<eng::Trackable>(this)});
  } else {
    callback();
  }
}

void StandbyHeap::MoveToGameHeap(std::function<void()> callback) {
  const std::vector<Card*> cards = list_;
  for (Card* card : cards)
    if (GameHeap* gh = card->gh()) gh->ResetCardPos({}, true);
  for (Card* card : cards)
    if (eng::Node* node = card->node()) node->SetAsLastSibling();
  if (callback) CallAfter(Card::moveTime, std::move(callback), {eng::Handle<eng::Trackable>(this)});
}

void StandbyHeap::MoveToGameHeap(bool, std::function<void()> callback) { MoveToGameHeap(std::move(callback)); }
