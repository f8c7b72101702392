/*
 * Collects a finished run and brings its cards to the slot's node. Push comes first and takes the
 * cards out of their column, then MoveToHeap flies or snaps them to Pos and reparents them to the
 * slot through SnapAll and Settle. Every delayed step reads `list_` again when it runs, so Pop or
 * Clear in the meantime leaves it nothing to move.
 */
#include "core/complete_heap.h"

#include <algorithm>
#include <string_view>

#include "core/call_after.h"
#include "core/card.h"
#include "core/game_heap.h"
#include "engine/node.h"
#include "res/ui_sprites.h"

namespace {

// The particle picture of each suit (0 hearts, 1 spades, 2 clubs, 3 diamonds).
constexpr std::string_view kSuitParticles[] = {"particle_heart", "particle_spade", "particle_club",
                                               "particle_diamond"};

}  // namespace

void CompleteHeap::SetEffects(SlotEffects effects) {
  for (size_t i = 0; i < particles_.size(); ++i) particles_[i] = effects.particles[i];
  sprites_ = effects.sprites;
  sendPoint_ = std::move(effects.sendPoint);
}

eng::Vec2 CompleteHeap::Size() const {
  const eng::Node* node = node_.Get();
  return node ? node->size() : eng::Vec2{};
}

void CompleteHeap::Push(std::span<Card* const> cards) {
  list_.insert(list_.end(), cards.begin(), cards.end());
  // With no column, a card's ToCards is the card alone, so each MoveTo below lifts one card and
  // not the run above it.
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

void CompleteHeap::Settle(Card& card) const {
  eng::Node* node = card.node();
  eng::Node* slot = node_.Get();
  if (node && slot) node->SetParent(slot, true);
}

void CompleteHeap::SnapAll() {
  // A copy, because MoveTo completes a running move first and that move's callback may change
  // `list_`.
  const std::vector<Card*> cards = list_;
  for (auto it = cards.rbegin(); it != cards.rend(); ++it) {
    Card* card = *it;
    // Pos is in the space the piles share, so the card is placed there first and becomes a child
    // of the slot only in the callback.
    card->MoveTo(Pos(card), 0, [this, card] { Settle(*card); });
  }
}

void CompleteHeap::MoveToHeap(bool ani, std::function<void()> callback) {
  if (!ani) {
    SnapAll();
    if (callback) callback();
    return;
  }
  const DelayDependence self{eng::Handle<eng::Trackable>(this)};
  const int count = static_cast<int>(list_.size());
  for (int i = 0; i < count; ++i) {
    auto fly = [this, card = eng::Handle<Card>(list_[count - 1 - i])] {
      Card* c = card.Get();
      // The slot may have been emptied (a new deal, an undo) before this card's turn came.
      if (!c || std::find(list_.begin(), list_.end(), c) == list_.end()) return;
      eng::Node* node = c->node();
      // A card already under the slot stays put; MoveTo would lift it back onto the front layer.
      if (!node || node->parent() != node_.Get()) c->MoveTo(Pos(c), Card::moveTime);
    };
    if (i == 0) {
      fly();
    } else {
      CallAfter(static_cast<float>(i) * kFlyInterval, std::move(fly), self);
    }
  }
  // Six cards with a move time of 0.3 s: the last takes off at 0.25 s and lands at 0.55 s, and
  // this runs at 0.6 s.
  CallAfter(static_cast<float>(count) * kFlyInterval + Card::moveTime,
            [this, callback = std::move(callback)] {
              // With uneven frames the last flight may still be running here: it is completed
              // first, or it would go on moving the card once it lies in the slot's space.
              SnapAll();
              if (callback) callback();
            },
            self);
}

void CompleteHeap::ParticlePlay(int EIndex) {
  if (!list_.empty()) {
    const int suit = list_.front()->Suit();
    eng::ParticleBurst* burst = suit >= 0 && suit < 4 ? particles_[suit].Get() : nullptr;
    if (burst) {
      if (!burst->settings().sprite && sprites_) burst->settings().sprite = sprites_->UISprite(kSuitParticles[suit]);
      // The burst is a sibling of the slot, so the slot's local position is valid for it too.
      burst->node().set_local_position(Pos(nullptr));
      burst->Play();
    }
  }
  const eng::Node* slot = node_.Get();
  if (sendPoint_ && slot) sendPoint_(EIndex, slot->WorldPosition());
}
