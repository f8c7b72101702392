#pragma once
// One of the 48 cards: its id, rank and suit, whether it lies face up, the column and stock pile
// that hold it, and the picture, tint and flip/wobble animations of the scene node behind it. A
// card without a node (a scratch table) has the same rules and no picture.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/handle.h"
#include "engine/image.h"
#include "engine/math.h"
#include "engine/node.h"

namespace eng {
class Sequence;
class Tween;
class TweenManager;
}  // namespace eng

class AdaptiveLayout;
class CardSprites;
class CardStyleSettings;
class GameHeap;
class StandbyHeap;

// What a card backed by a scene node needs from the rest of the game when it is initialised.
// Every reference must outlive the card.
struct CardEnv {
  eng::TweenManager& tweens;
  const CardSprites& sprites;
  const CardStyleSettings& styles;
  AdaptiveLayout& layout;
  // Foundation slot 0, whose size every card takes on each layout change.
  const eng::Node& sizeSource;
  // The table's front layer, where moving cards are drawn; none keeps them where they are.
  eng::Node* front = nullptr;
};

class Card : public eng::Trackable {
 public:
  // The tween id of every card move; a layout change completes them all at once.
  static constexpr const char* kMoveTweenId = "MOVE";

  // Animation timings shared by all cards, in seconds; set once by the game controller from its
  // settings before the table is initialised.
  static inline float flipTime = 0.2f;
  static inline float moveTime = 0.3f;
  static inline float rotateTime = 0.3f;

  Card() = default;
  ~Card();
  Card(const Card&) = delete;
  Card& operator=(const Card&) = delete;

  // The suit card `id` gets at `difficulty` (0 one suit, 1 two suits, 2 four suits); nullopt
  // when the id or the difficulty is out of range, so the suit stays as it was.
  static std::optional<int> SuitFor(int id, int difficulty);

  // Backs the card by `node`, whose Image shows its picture. The node stays owned by the scene.
  void Attach(eng::Node& node);
  // Resets the card as card `id`: suit 1, face down, rank id mod 6.
  void Init(int id);
  // Init(id), then builds the flip and wobble sequences of an attached card once (paused, kept
  // for the card's life), keeps the tweens and the front layer for its moves and registers its
  // layout-change listener.
  void Init(int id, const CardEnv& env);
  // Assigns the suit of `difficulty` by the suit table; out-of-range values keep the suit.
  void Set(int difficulty);
  // Takes the suit of `other`, so that a scratch table deals the same cards as the live one.
  void CopySuit(const Card& other) { suit_ = other.suit_; }

  int Suit() const { return suit_; }
  int Number() const { return number_; }
  int GetNumber() const { return number_; }
  int GetId() const { return id_; }
  // Face up. Writing it changes no picture (FilpAni does).
  bool Front() const { return isFront_; }
  void SetFront(bool front) { isFront_ = front; }

  // True when this card may lie directly on `it`: exactly one rank lower, whatever the suits.
  bool IsNameberFrontIt(const Card& it) const { return it.number_ - number_ == 1; }
  bool IsSameSuit(const Card& other) const { return suit_ == other.suit_; }

  // The card and the cards it carries: its column's GetCards, or the card alone outside columns.
  std::vector<Card*> ToCards();
  // In its column's movable run, and the pointer went down on it while play was allowed.
  bool IsCanMove() const;
  // In a stock pile that has not been dealt yet.
  bool InStandby() const;

  // The column holding the card, or none (stock, foundation slot, off the table).
  GameHeap* gh() const { return gh_; }
  void set_gh(GameHeap* heap) { gh_ = heap; }
  // The stock pile the card was dealt into at the start of the game, or none; kept after the
  // pile is dealt out.
  StandbyHeap* sh() const { return sh_; }
  void set_sh(StandbyHeap* heap) { sh_ = heap; }

  // Pointer state of the card input.
  bool touch() const { return touch_; }
  void set_touch(bool on) { touch_ = on; }
  bool isDrag() const { return isDrag_; }
  void set_isDrag(bool on) { isDrag_ = on; }
  eng::Vec3 touchPos() const { return touchPos_; }
  void set_touchPos(eng::Vec3 p) { touchPos_ = p; }

  // --- the picture (no-ops for a card without a node) ---
  eng::Node* node() const { return node_.Get(); }
  eng::Image* image() const { return image_.Get(); }
  // Face down: shows the chosen back at once. Face-up cards are left alone.
  void UpdateCardBackSprite();
  // Face up: shows its face in the chosen style at once. Face-down cards are left alone.
  void UpdateCardFrontSprite();
  // Tints the picture grey, or white.
  void SetColorGray(bool b);
  // With `ani`, restarts the flip: the card turns edge-on, shows what Front says at that moment,
  // and opens again. Without, shows the face or back at once, a running flip ended.
  void FilpAni(bool ani);
  // Restarts the wobble of every card of ToCards().
  void Rotate();
  // Turns pointer hit-testing on the picture on or off.
  void SetRaycastTarget(bool b);

  // --- moves (positions in the space of the front layer, which the piles share) ---
  // Lifts the card and the run it carries onto the front layer (SetParentToGF), then moves it to
  // `position` over `time` seconds: a tween with the id "MOVE" and the default ease, whose end
  // runs `callback` (may be empty). With a time of 0 or less, or before Init gave the card its
  // tweens, the card is placed at once and `callback` runs before MoveTo returns. A move still
  // running on the card is completed first, so its callback runs once and the new move wins.
  void MoveTo(eng::Vec3 position, float time, std::function<void()> callback = {});
  // Ends the running move where the card stands, without its callback (a new deal).
  void StopMove();
  // The cards of ToCards() after this one become its children, so that the run follows it, and
  // this card becomes the last child of the front layer, drawn above everything on the table.
  // Every card keeps its place on screen.
  void SetParentToGF();
  // Every card of ToCards() becomes, in order, the last child of this card's column node,
  // keeping its place on screen. Nothing happens for a card outside the columns.
  void SetParentToGH();

 private:
  void ShowPicture();
  void BuildTweens(eng::TweenManager& tweens);
  void KillTweens();
  // Completes the move running on the card, if any.
  void FinishMove();

  int id_ = 0;
  int suit_ = 1;
  int number_ = 0;
  bool isFront_ = false;
  GameHeap* gh_ = nullptr;
  StandbyHeap* sh_ = nullptr;
  bool isDrag_ = false;
  bool touch_ = false;
  eng::Vec3 touchPos_{};

  eng::Handle<eng::Node> node_;
  eng::Handle<eng::Image> image_;
  const CardSprites* sprites_ = nullptr;
  const CardStyleSettings* styles_ = nullptr;
  std::shared_ptr<eng::Sequence> flipTween_;
  std::shared_ptr<eng::Sequence> rotateTween_;
  eng::TweenManager* tweens_ = nullptr;
  eng::Handle<eng::Node> front_;
  std::weak_ptr<eng::Tween> move_;
};
