#pragma once
// The ghost cards of the hints: a pool of nodes under the table's front layer, built from the
// ghost template, that show a card's face or the chosen back with a glow over it. Ghosts are
// never destroyed; the pool grows to the largest number shown at once. Every animation a ghost
// plays carries the tween id "Hint", so StopHint can kill them all without callbacks.
#include <functional>
#include <memory>
#include <vector>

#include "engine/handle.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/template.h"
#include "engine/tween.h"

class Card;
class CardSprites;
class CardStyleSettings;
class StandbyHeap;

// One ghost: its node (`rect`), the picture (`cardImage`) and the glow over it (`lightImage`).
struct HintCard {
  eng::Handle<eng::Node> rect;
  eng::Handle<eng::Image> cardImage;
  eng::Handle<eng::Image> lightImage;
  // The template's width: a ghost is scaled uniformly from it to the card size, so its glow keeps
  // its share of the card at every size.
  float templateWidth = 0;
};

class HintCardPool {
 public:
  static constexpr const char* kTweenId = "Hint";
  // Seconds of one glow fade.
  static constexpr float kBlinkTime = 0.8f;
  // The template's glow child.
  static constexpr std::string_view kLight = "Light";

  // `front` is the table's front layer (ghosts are its children); `pfb` the ghost template (none:
  // a plain picture with no glow, logged once). All must outlive the pool.
  HintCardPool(eng::TweenManager& tweens, const CardSprites& sprites, const CardStyleSettings& styles,
               std::shared_ptr<const eng::Template> pfb);
  void SetFront(eng::Node* front) { front_ = front; }
  // The card size ghosts take (foundation slot 0's).
  void SetCardSize(eng::Vec2 size) { cardSize_ = size; }

  // An idle ghost, or a new one; it counts as in use until Recycle. None without a front layer.
  HintCard* GetHintCard();
  // Hides every ghost in use, clears its glow and returns it to the idle ones under the front
  // layer.
  void Recycle();
  // A ghost showing the face of `c` where `c` lies in its column, drawn above every card.
  HintCard* Clone(const Card& c);
  // A ghost showing the chosen back on the stock pile `sh`.
  HintCard* Clone(const StandbyHeap& sh);
  // The glow at full strength at once (a sliding ghost stands out from the cards it passes).
  void Glow(HintCard& ghost);
  // The glow fades in over 0.8 s three times, each from nothing; then `callback` (may be empty).
  void Blink(HintCard& ghost, std::function<void()> callback);
  // A back on `sh` whose glow fades in `loop` times (-1: until stopped); answers the tween.
  eng::TweenPtr Blink(const StandbyHeap& sh, int loop);

  size_t idle() const { return idelPool_.size(); }
  size_t running() const { return runPool_.size(); }
  const std::vector<HintCard*>& runPool() const { return runPool_; }

 private:
  HintCard* Make();
  void Show(HintCard& ghost, eng::SpritePtr sprite, eng::Vec3 at);

  eng::TweenManager& tweens_;
  const CardSprites& sprites_;
  const CardStyleSettings& styles_;
  std::shared_ptr<const eng::Template> pfb_;
  eng::Handle<eng::Node> front_;
  eng::Vec2 cardSize_{100, 150};
  std::vector<std::unique_ptr<HintCard>> all_;
  std::vector<HintCard*> idelPool_;
  std::vector<HintCard*> runPool_;
};
