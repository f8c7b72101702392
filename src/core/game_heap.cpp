/*
 * Keeps a column as three lists stacked from the bottom up: face-down `unKnow_`, stuck face-up
 * `unMove_` and the movable run `canMove_`. Push may demote the old run to stuck, while Remove and
 * RemoveByComplete promote stuck cards again or turn up a face-down one. These changes touch only
 * lists and flags; the pictures, tints and places follow when SetCardFilp or FilpTopAni,
 * SetCardColor and ResetCardPos are called afterwards. Positions count through all three lists,
 * and GetIndex, GetCard and Insert share one code for them.
 */
#include "core/game_heap.h"

#include <algorithm>
#include <string>

#include "core/call_after.h"
#include "core/card.h"
#include "core/column_layout.h"
#include "engine/log.h"
#include "engine/node.h"
#include "layout/adaptive_layout.h"

namespace {

bool Contains(const std::vector<Card*>& list, const Card& c) {
  return std::find(list.begin(), list.end(), &c) != list.end();
}

int IndexIn(const std::vector<Card*>& list, const Card& c) {
  const auto it = std::find(list.begin(), list.end(), &c);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// `upper` may lie directly on `below` within a run: one rank lower and of the same suit.
bool Continues(const Card& upper, const Card& below) {
  return upper.IsNameberFrontIt(below) && upper.IsSameSuit(below);
}

}  // namespace

void GameHeap::Attach(eng::Node* node, const AdaptiveLayout* layout, const ColumnLayout* columnLayout) {
  node_ = node;
  layout_ = layout;
  columnLayout_ = columnLayout;
}

Card* GameHeap::Item(int i) const {
  if (i < 0) return nullptr;
  size_t k = static_cast<size_t>(i);
  if (k < unKnow_.size()) return unKnow_[k];
  k -= unKnow_.size();
  if (k < unMove_.size()) return unMove_[k];
  k -= unMove_.size();
  if (k < canMove_.size()) return canMove_[k];
  return nullptr;
}

int GameHeap::IndexOf(const Card* c) const {
  if (!c) return -1;
  const int known = static_cast<int>(unKnow_.size());
  const int stuck = static_cast<int>(unMove_.size());
  if (const int k = IndexIn(unKnow_, *c); k >= 0) return k;
  if (const int k = IndexIn(unMove_, *c); k >= 0) return known + k;
  if (const int k = IndexIn(canMove_, *c); k >= 0) return known + stuck + k;
  return -1;
}

bool GameHeap::IsCanMove(const Card& c) const { return Contains(canMove_, c); }

// The card and all above it in the movable run. Remove drops the same cards, so a caller that
// needs them must ask before removing.
std::vector<Card*> GameHeap::GetCards(Card& c) const {
  const auto it = std::find(canMove_.begin(), canMove_.end(), &c);
  if (it == canMove_.end()) return {&c};
  return {it, canMove_.end()};
}

// Rank alone decides here, while Continues also asks for the suit: a 4 may go on any 5 but only
// joins the run of a 5 of its own suit.
bool GameHeap::CanPush(const Card& c) const {
  const Card* top = Top();
  return !top || c.IsNameberFrontIt(*top);
}

// The movable run descends by one in a single suit and ranks go from 0 to 5, so six cards are a
// whole suit run.
bool GameHeap::CheakCanComplete() const { return canMove_.size() == 6; }

// Tells beforehand whether Remove(c) would turn up a face-down card: `c` must start the run, with
// nothing but face-down cards beneath it.
bool GameHeap::WouldTurnUp(const Card& c) const {
  return !canMove_.empty() && canMove_.front() == &c && unMove_.empty() && !unKnow_.empty();
}

void GameHeap::PushByInit(Card& c) {
  c.set_gh(this);
  unKnow_.push_back(&c);
}

// Moves one card across the border between face-down and face-up. Turning up needs a column with
// no face-up card, turning down exactly one, so the two directions undo each other; otherwise
// nothing changes and the answer is false.
bool GameHeap::FilpTop(bool front) {
  if (front) {
    if (unKnow_.empty() || !unMove_.empty() || !canMove_.empty()) return false;
    Card* card = unKnow_.back();
    card->SetFront(true);
    unKnow_.pop_back();
    canMove_.push_back(card);
    return true;
  }
  if (canMove_.size() != 1 || !unMove_.empty()) return false;
  Card* card = canMove_.back();
  card->SetFront(false);
  canMove_.pop_back();
  unKnow_.push_back(card);
  return true;
}

void GameHeap::Push(std::span<Card* const> cards) {
  if (cards.empty()) return;
  for (Card* c : cards) c->set_gh(this);
  // Only the first new card is tested, so `cards` must already be a run. Spades 4, 3 on the 5 of
  // spades give the run 5, 4, 3; on the 5 of hearts, that 5 becomes stuck and the run is 4, 3.
  if (!canMove_.empty() && !Continues(*cards.front(), *canMove_.back())) {
    unMove_.insert(unMove_.end(), canMove_.begin(), canMove_.end());
    canMove_.clear();
  }
  canMove_.insert(canMove_.end(), cards.begin(), cards.end());
}

bool GameHeap::Remove(Card& c) {
  const auto it = std::find(canMove_.begin(), canMove_.end(), &c);
  if (it == canMove_.end()) {
    eng::LogError("GameHeap.Remove: card " + std::to_string(c.GetId()) + " is not in the movable run");
    return false;
  }
  canMove_.erase(it, canMove_.end());
  // What is left of the run is still movable, and the card below it was already no continuation,
  // so there is nothing to rebuild.
  if (!canMove_.empty()) return false;
  RebuildCanMove();
  return TurnUpIfOnlyFaceDown();
}

// Drops the whole movable run without touching the cards' column pointers; the slot's Push clears
// those.
bool GameHeap::RemoveByComplete() {
  canMove_.clear();
  RebuildCanMove();
  return TurnUpIfOnlyFaceDown();
}

bool GameHeap::RemoveByMagic(Card& c) {
  // The shown group is a copy of neighbouring `unMove_` entries, so losing one member closes it as
  // a whole.
  if (Contains(unMoveShow_, c)) unMoveShow_.clear();
  if (const int k = IndexIn(unKnow_, c); k >= 0) {
    c.SetFront(true);
    unKnow_.erase(unKnow_.begin() + k);
    return true;
  }
  if (const int k = IndexIn(unMove_, c); k >= 0) unMove_.erase(unMove_.begin() + k);
  return false;
}

int GameHeap::GetIndex(const Card& c) const {
  const int known = static_cast<int>(unKnow_.size());
  const int stuck = static_cast<int>(unMove_.size());
  // Position times four plus a face code. With 3 face-down and 2 stuck cards, the first movable
  // card gets 4 * 5 + kFaceUpCode.
  if (const int k = IndexIn(unKnow_, c); k >= 0) return 4 * k + kFaceDownCode;
  if (const int k = IndexIn(unMove_, c); k >= 0) return 4 * (known + k) + kFaceUpCode;
  if (const int k = IndexIn(canMove_, c); k >= 0) return 4 * (known + stuck + k) + kFaceUpCode;
  eng::LogError("erro");
  return -1;
}

Card* GameHeap::GetCard(int code) const {
  if (code < 0) return nullptr;
  const int k = code / 4;
  if (code % 4 == kFaceDownCode) return k < static_cast<int>(unKnow_.size()) ? unKnow_[k] : nullptr;
  if (code % 4 != kFaceUpCode) return nullptr;
  // A face-up code counts the face-down cards too, so it fits only while their number is the one
  // it was made with; a negative result means the position is now face down.
  const int up = k - static_cast<int>(unKnow_.size());
  if (up < 0) return nullptr;
  if (up < static_cast<int>(unMove_.size())) return unMove_[up];
  const int m = up - static_cast<int>(unMove_.size());
  return m < static_cast<int>(canMove_.size()) ? canMove_[m] : nullptr;
}

bool GameHeap::CanInsert(int code) const {
  if (code < 0) return false;
  const int k = code / 4;
  // Equality is allowed, unlike in GetCard: a card may go in just past the last one.
  if (code % 4 == kFaceDownCode) return k <= static_cast<int>(unKnow_.size());
  if (code % 4 != kFaceUpCode) return false;
  const int up = k - static_cast<int>(unKnow_.size());
  return up >= 0 && up - static_cast<int>(unMove_.size()) <= static_cast<int>(canMove_.size());
}

// Answers true only when the card went among the face-down ones. The card's own Front flag is not
// changed here.
bool GameHeap::Insert(int code, Card& c) {
  c.set_gh(this);
  if (code < 0 || (code % 4 != kFaceDownCode && code % 4 != kFaceUpCode)) {
    eng::LogError("eee" + std::to_string(code % 4));
    return false;
  }
  if (!CanInsert(code)) {
    eng::LogError("GameHeap.Insert: position code " + std::to_string(code) + " is outside the column");
    return false;
  }
  const int k = code / 4;
  if (code % 4 == kFaceDownCode) {
    unKnow_.insert(unKnow_.begin() + k, &c);
    return true;
  }
  const int up = k - static_cast<int>(unKnow_.size());
  const int stuck = static_cast<int>(unMove_.size());
  if (up > stuck) {
    // The card lands inside or on top of the movable run, so the run's part below it becomes
    // stuck. With 2 stuck and 3 movable cards and `up` = 4, two movable cards move over, `c`
    // follows as stuck card 4, and one card stays movable.
    const auto moved = canMove_.begin() + (up - stuck);
    unMove_.insert(unMove_.end(), canMove_.begin(), moved);
    canMove_.erase(canMove_.begin(), moved);
    unMove_.push_back(&c);
  } else {
    unMove_.insert(unMove_.begin() + up, &c);
  }
  return false;
}

// Opens the same-suit run around a stuck card, or closes it when `c` is already in it. Layouts
// below 2 are portrait, where no group is kept. Only the closing toggle recolours; after the other
// paths the tints are stale until SetCardColor runs.
void GameHeap::SetUnMoveShow(Card* c) {
  if (CurrentLayout() < 2) {
    unMoveShow_.clear();
    return;
  }
  if (c && Contains(unMoveShow_, *c)) {
    unMoveShow_.clear();
    SetCardColor();
    return;
  }
  unMoveShow_.clear();
  if (!c) return;
  const int at = IndexIn(unMove_, *c);
  if (at < 0) return;
  int low = at;
  while (low > 0 && Continues(*unMove_[low], *unMove_[low - 1])) --low;
  int high = at;
  while (high + 1 < static_cast<int>(unMove_.size()) && Continues(*unMove_[high + 1], *unMove_[high])) ++high;
  unMoveShow_.assign(unMove_.begin() + low, unMove_.begin() + high + 1);
}

Card* GameHeap::CloseUnMoveShow() {
  SetUnMoveShow(nullptr);
  SetCardColor();
  return canMove_.empty() ? Top() : canMove_.front();
}

void GameHeap::SetUnMoveColor() {
  for (Card* c : unMove_) c->SetColorGray(true);
}

void GameHeap::SetCanMoveColor() {
  for (Card* c : canMove_) c->SetColorGray(false);
}

void GameHeap::SetCardColor() {
  if (unMoveShow_.empty()) {
    SetUnMoveColor();
    SetCanMoveColor();
    return;
  }
  // While a group is open it alone stays white; even the movable run turns grey.
  for (Card* c : unMove_) c->SetColorGray(!Contains(unMoveShow_, *c));
  for (Card* c : canMove_) c->SetColorGray(true);
}

void GameHeap::SetCardFilp(bool ani) {
  for (Card* c : unKnow_) c->FilpAni(ani);
  for (Card* c : unMove_) c->FilpAni(ani);
  for (Card* c : canMove_) c->FilpAni(ani);
}

void GameHeap::FilpTopAni(bool ani) {
  if (Card* top = Top()) top->FilpAni(ani);
}

eng::Vec3 GameHeap::Pos(const Card* c) const {
  if (columnLayout_) return columnLayout_->Pos(*this, c);
  const eng::Node* node = node_.Get();
  return node ? node->local_position() : eng::Vec3{};
}

void GameHeap::ResetCardPos(std::function<void()> callback, bool ani) {
  const float time = ani ? Card::moveTime : 0;
  if (Count() == 0) {
    // An empty column has no move to carry the callback, so it is delayed by the same time
    // instead.
    if (callback) CallAfter(time, std::move(callback), {eng::Handle<eng::Trackable>(this)});
    return;
  }
  // A snapshot: completing a card's previous move inside MoveTo may run callbacks that change
  // the column.
  std::vector<Card*> cards;
  cards.reserve(static_cast<size_t>(Count()));
  for (int i = 0; i < Count(); ++i) cards.push_back(Item(i));
  for (size_t i = 0; i < cards.size(); ++i) {
    // Handles, since the move may outlast the card or the column node; if either is gone, the
    // reparenting is skipped.
    std::function<void()> arrived = [card = eng::Handle<Card>(cards[i]), column = node_] {
      Card* c = card.Get();
      eng::Node* node = c ? c->node() : nullptr;
      if (node && column) node->SetParent(column.Get(), true);
    };
    // The callback hangs on the top card's move alone, so StopMove on that card drops it.
    if (i + 1 == cards.size() && callback) {
      arrived = [arrived = std::move(arrived), callback = std::move(callback)] {
        arrived();
        callback();
      };
    }
    // Bottom card first: with moves done at once, each card becomes the column's last child in
    // turn and higher cards are drawn over lower ones.
    cards[i]->MoveTo(Pos(cards[i]), time, std::move(arrived));
  }
}

void GameHeap::Clear() {
  unKnow_.clear();
  unMove_.clear();
  canMove_.clear();
  unMoveShow_.clear();
}

void GameHeap::RebuildCanMove() {
  while (!unMove_.empty()) {
    Card* below = unMove_.back();
    // With an empty run the top stuck card is taken unconditionally, then cards below join while
    // rank and suit continue. Stuck 5 of hearts, 4 and 3 of spades: 3 and 4 move over, the 5
    // stays.
    if (!canMove_.empty() && !Continues(*canMove_.front(), *below)) break;
    canMove_.insert(canMove_.begin(), below);
    unMove_.pop_back();
  }
}

bool GameHeap::TurnUpIfOnlyFaceDown() {
  // Runs after RebuildCanMove, which leaves the run empty only when no stuck card exists, so any
  // card still here is face down.
  if (Count() == 0 || !canMove_.empty()) return false;
  return FilpTop(true);
}

int GameHeap::CurrentLayout() const { return layout_ ? layout_->CurrentLayout() : 0; }
