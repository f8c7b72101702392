#pragma once
// One foundation slot: holds one complete run of six cards (rank 5 first), stacked, and plays the
// celebration of a run that lands in it.
#include <array>
#include <functional>
#include <span>
#include <vector>

#include "core/i_heap.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/node.h"
#include "engine/particles.h"

class Card;
class GameHeap;
class UISprites;

// What a slot celebrates a landed run with. The bursts and the sprites stay owned elsewhere and
// must outlive the slot, or be gone (bursts).
struct SlotEffects {
  // One burst per suit (0-3), each a sibling of the slot node.
  std::array<eng::ParticleBurst*, 4> particles{};
  // Gives a burst without a picture the suit's particle picture when it first plays.
  const UISprites* sprites = nullptr;
  // Sends the flying score mark of effect `index` off from the world position `from`.
  std::function<void(int index, eng::Vec3 from)> sendPoint;
};

class CompleteHeap : public IHeap, public eng::Trackable {
 public:
  static constexpr int kRunLength = 6;
  // Seconds between two cards flying into the slot.
  static constexpr float kFlyInterval = 0.05f;

  CompleteHeap() = default;
  CompleteHeap(const CompleteHeap&) = delete;
  CompleteHeap& operator=(const CompleteHeap&) = delete;

  // Backs the slot by its scene node; its rectangle's size is the card size of the table.
  void Attach(eng::Node* node) { node_ = node; }
  void SetEffects(SlotEffects effects);
  eng::Node* node() const { return node_.Get(); }
  eng::Vec2 Size() const;

  const std::vector<Card*>& List() const { return list_; }
  // The slot does not hold a full run (exactly six cards).
  bool IsNull() const { return list_.size() != kRunLength; }

  // Takes the run; held cards belong to no column.
  void Push(std::span<Card* const> cards);
  // Undo of a completion: the held cards go back on top of `gh`, and the slot is empty.
  void Pop(GameHeap& gh);
  // The slot's own spot, whatever the card.
  eng::Vec3 Pos(const Card* c) const override;
  void Clear() { list_.clear(); }
  // Every held card shows its picture at once.
  void SetCardFilp(bool ani);

  // Brings the held cards onto the slot. With `ani` they fly in one every 0.05 s, the run's top
  // card (rank 0) first and at once, each over the card move time unless it already lies in the
  // slot; count × 0.05 s + move time after the call every held card becomes a child of the slot,
  // the last first (so rank 5 is drawn on top), and then `callback` runs. Without `ani` the same
  // happens at once and `callback` runs before returning. `callback` may be empty.
  void MoveToHeap(bool ani, std::function<void()> callback);
  // Plays the burst of the suit of the run at the slot and sends off the score mark of effect
  // `EIndex` (0 small, 1 larger, 2 largest) from the slot. An empty slot plays no burst.
  void ParticlePlay(int EIndex);

 private:
  void Settle(Card& card) const;
  // Every held card at the slot's place at once, any running move completed, the last card first
  // so that the first (rank 5) is drawn on top.
  void SnapAll();

  std::vector<Card*> list_;
  eng::Handle<eng::Node> node_;
  std::array<eng::Handle<eng::ParticleBurst>, 4> particles_;
  const UISprites* sprites_ = nullptr;
  std::function<void(int, eng::Vec3)> sendPoint_;
};
