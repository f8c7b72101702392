#pragma once
// One tableau column: face-down cards at the bottom (unKnow), face-up cards stuck under a break
// in the sequence (unMove), and the movable same-suit run on top (canMove). It holds the rules of
// building on a column, rebuilding the movable run and turning up the next face-down card, and
// greys the cards that cannot move. Every operation changes the model at once; pictures and
// places follow only through the colour, flip and re-layout operations.
#include <functional>
#include <span>
#include <vector>

#include "core/i_heap.h"
#include "engine/handle.h"
#include "engine/node.h"

class AdaptiveLayout;
class Card;
class ColumnLayout;

class GameHeap : public IHeap, public eng::Trackable {
 public:
  // Position codes of the action log.
  static constexpr int kFaceDownCode = 1;
  static constexpr int kFaceUpCode = 2;

  GameHeap() = default;
  GameHeap(const GameHeap&) = delete;
  GameHeap& operator=(const GameHeap&) = delete;

  // Backs the column by its scene node (its rectangle on the table) and gives it its card layout.
  // All observers must outlive the column; any may be null (without a card layout every card
  // lies on the column's own spot).
  void Attach(eng::Node* node, const AdaptiveLayout* layout, const ColumnLayout* columnLayout);
  eng::Node* node() const { return node_.Get(); }

  const std::vector<Card*>& UnKnow() const { return unKnow_; }
  const std::vector<Card*>& UnMove() const { return unMove_; }
  const std::vector<Card*>& CanMove() const { return canMove_; }
  const std::vector<Card*>& UnMoveShow() const { return unMoveShow_; }
  int Count() const { return static_cast<int>(unKnow_.size() + unMove_.size() + canMove_.size()); }
  int CanMoveCount() const { return static_cast<int>(canMove_.size()); }
  bool IsUnMoveShow() const { return !unMoveShow_.empty(); }

  // The card at index i (0 = bottom), or none outside 0..Count-1.
  Card* Item(int i) const;
  // The index of `c` in the column (0 = bottom), or -1 when the column does not hold it.
  int IndexOf(const Card* c) const;
  // The top card (the exposed one), or none for an empty column.
  Card* Top() const { return Item(Count() - 1); }
  bool IsCanMove(const Card& c) const;
  // `c` and every card above it when `c` is in the movable run, else `c` alone.
  std::vector<Card*> GetCards(Card& c) const;
  // The column is empty, or `c` is exactly one rank below the top card, whatever the suits.
  bool CanPush(const Card& c) const;
  // The movable run holds exactly six cards, a complete run 5 down to 0.
  bool CheakCanComplete() const;
  // Whether taking `c` and the cards above it out would leave only face-down cards below, so
  // that Remove(c) would turn one up.
  bool WouldTurnUp(const Card& c) const;

  // Dealing: the card joins the face-down cards.
  void PushByInit(Card& c);
  // With `front`, turns the last face-down card up as the whole movable run (only when no card
  // is face up); without, turns a lone movable card back down (only when it is the only face-up
  // card). Answers false, changing nothing, when the column is not in that shape.
  bool FilpTop(bool front);
  // Cards arriving on top. A first card that is not one rank lower and of the same suit as the
  // top card freezes the current movable run into the unmovable cards. Legality is the caller's.
  void Push(std::span<Card* const> cards);
  // Takes `c` and everything above it out of the movable run, rebuilds the run from the
  // unmovable cards and turns up a face-down card if only those remain; answers whether one was
  // turned. A card outside the movable run is logged and leaves the column as it was.
  bool Remove(Card& c);
  // After the top six cards went to a foundation slot: drops the movable run, then rebuilds and
  // turns up as Remove does; answers whether a card was turned.
  bool RemoveByComplete();
  // Takes a buried card out for the magic wand: a face-down one is turned up (answers true), an
  // unmovable one just leaves; the movable run is not rebuilt. Other cards are left (false).
  bool RemoveByMagic(Card& c);

  // The position code of `c`: 4k+1 for face-down index k, 4k+2 for face-up index k counted from
  // the bottom of the column; -1 (logged) when the column does not hold it.
  int GetIndex(const Card& c) const;
  // The card at a position code, or none for a code that names no card of the column.
  Card* GetCard(int code) const;
  // Whether Insert(code, ...) can put a card back at that code in the column as it is now.
  bool CanInsert(int code) const;
  // Puts `c` back at a position code (undo of the magic wand) and makes this its column; answers
  // true when it went among the face-down cards. A face-up card always lands among the unmovable
  // ones. A code that Insert cannot place is logged and changes nothing but the card's column.
  bool Insert(int code, Card& c);

  // Opens or closes the shown group around `c` in landscape layouts: a second tap on a shown
  // card closes it; in portrait, for none, or for a card outside the unmovable ones it closes.
  void SetUnMoveShow(Card* c);
  // Closes the shown group and recolours the column, as a tap outside every card does; answers
  // the card whose re-lay shows it (the lowest movable card, else the top), none for an empty
  // column.
  Card* CloseUnMoveShow();
  void SetUnMoveColor();
  void SetCanMoveColor();
  void SetCardColor();
  // Every card's picture follows its face flag, bottom to top.
  void SetCardFilp(bool ani);
  void FilpTopAni(bool ani);

  eng::Vec3 Pos(const Card* c) const override;
  // Moves every card to its place (Pos), bottom to top, over the card move time when `ani`, else
  // at once; each card becomes the last child of the column node as it arrives, so the column
  // ends holding its cards in order. `callback` (may be empty) runs once, when the top card has
  // arrived (at once without `ani`); for an empty column it runs through the delayed-call
  // service after the move time (next pass without `ani`).
  void ResetCardPos(std::function<void()> callback, bool ani);
  // Empties the column and its shown group.
  void Clear();

 private:
  void RebuildCanMove();
  bool TurnUpIfOnlyFaceDown();
  int CurrentLayout() const;

  std::vector<Card*> unKnow_;
  std::vector<Card*> unMove_;
  std::vector<Card*> canMove_;
  std::vector<Card*> unMoveShow_;
  eng::Handle<eng::Node> node_;
  const AdaptiveLayout* layout_ = nullptr;
  const ColumnLayout* columnLayout_ = nullptr;
};
