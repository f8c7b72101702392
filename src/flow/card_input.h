#pragma once
// The card input: every card's pointer events (down, drag, up, click) turned into the
// controller's card commands. A released drag of a movable run is a drop, a tap on a movable
// card is tap-to-move, a tap on a face-down or unmovable card opens or closes its column's shown
// group and re-lays the column, and a click on the stock deals the next pile. The table
// background's pointer-down comes here too. Everything acts only while the player may act
// (Game::CanPlay), except that a click on the stock or a touch of the background still closes
// an open shown group.
#include <functional>
#include <vector>

#include "engine/handle.h"
#include "engine/pointer.h"
#include "flow/drag_lift.h"
#include "play/hint_service.h"

class Card;
class Game;

// The controller's card commands, each refused by the controller when its guard fails.
class CardCommands {
 public:
  virtual ~CardCommands() = default;
  virtual void PushRound(Card& c) = 0;
  virtual void PushAll(Card& c) = 0;
  virtual void Shinrk(Card& c) = 0;
  virtual void SendStandby() = 0;
};

// The commands of the running scene's GameController; ignored while there is none.
class ControllerCardCommands final : public CardCommands {
 public:
  void PushRound(Card& c) override;
  void PushAll(Card& c) override;
  void Shinrk(Card& c) override;
  void SendStandby() override;
};

// What the card input calls. Each given object must outlive the input; a missing one is
// replaced by its default (the controller's commands, no hints, no bottom bar).
struct CardInputServices {
  CardCommands* commands = nullptr;
  HintService* hints = nullptr;
  // Shows the bottom bar when hidden and hides it when shown.
  std::function<void()> toggleBottomBar;
};

class CardInput {
 public:
  // The table must outlive the input.
  explicit CardInput(Game& game, CardInputServices services = {});
  // Detaches the handlers it attached, so a card's events no longer reach a destroyed input.
  ~CardInput();
  CardInput(const CardInput&) = delete;
  CardInput& operator=(const CardInput&) = delete;

  // Puts a pointer handler on the node of every card of the table.
  void Attach();

  // The handlers of one card's events, in scene space (y up).
  void OnPointerDown(Card& card, const eng::PointerEvent& e);
  void OnDrag(Card& card, const eng::PointerEvent& e);
  void OnPointerUp(Card& card, const eng::PointerEvent& e);
  void OnClick(Card& card, const eng::PointerEvent& e);
  // A pointer-down on the table background, outside every card.
  void OnBackgroundDown();
  // The held run's look: its shadow and the column it would drop on.
  const DragLift& lift() const { return lift_; }

 private:
  void BeginDrag(Card& card, eng::Vec2 fromTouch, float threshold);
  void Drop(Card& card);
  void TapMovable(Card& card);
  void TapColumnCard(Card& card);

  Game& game_;
  DragLift lift_;
  ControllerCardCommands controllerCommands_;
  NullHintService nullHints_;
  CardCommands& commands_;
  HintService& hints_;
  std::function<void()> toggleBottomBar_;
  std::vector<eng::Handle<eng::PointerHandler>> handlers_;
};
