/*
 * Lends out ghost cards for hints and animates their glow. A Clone call takes an idle ghost or
 * builds one, gives it a picture and places it over a card or the stock; Glow and Blink then work
 * on its glow child. Ghosts in use stay in runPool_ until Recycle hides them and moves them to
 * idelPool_. Nodes are held by handles, so a ghost whose node has gone is dropped instead of
 * reused.
 */
#include "play/hint_card.h"

#include "core/card.h"
#include "core/game_heap.h"
#include "core/standby_heap.h"
#include "data/card_style_settings.h"
#include "engine/log.h"
#include "res/card_sprites.h"

namespace {

constexpr eng::Color kGlowOff{1, 1, 1, 0};

}  // namespace

HintCardPool::HintCardPool(eng::TweenManager& tweens, const CardSprites& sprites, const CardStyleSettings& styles,
                           std::shared_ptr<const eng::Template> pfb)
    : tweens_(tweens), sprites_(sprites), styles_(styles), pfb_(std::move(pfb)) {}

// Builds a hidden ghost from the template, or a bare picture without one. A template lacking the
// glow child or its image still works: lightImage stays empty and the glow steps are skipped.
HintCard* HintCardPool::Make() {
  eng::Node* front = front_.Get();
  if (!front) return nullptr;
  eng::Node* node = nullptr;
  if (pfb_) {
    node = eng::Instantiate(*pfb_, *front);
  } else {
    eng::LogOnce(eng::LogLevel::Error, "play.no-hint-card", "hints: no ghost card template; ghosts show without a glow");
    node = front->AddChild("HintCard");
  }
  auto ghost = std::make_unique<HintCard>();
  ghost->rect = node;
  eng::Image* image = node->GetComponent<eng::Image>();
  if (!image) image = node->AddComponent<eng::Image>();
  // A ghost lies over real cards, so it must not catch the pointer meant for them.
  image->set_raycast_target(false);
  ghost->cardImage = image;
  if (eng::Node* light = node->Find(kLight)) {
    if (eng::Image* glow = light->GetComponent<eng::Image>()) {
      glow->set_raycast_target(false);
      glow->set_color(kGlowOff);
      ghost->lightImage = glow;
    }
  }
  ghost->templateWidth = node->size().x;
  node->SetActive(false);
  // all_ owns the ghosts while the two pools hold plain pointers; these stay valid when all_
  // grows, because each ghost is allocated on its own.
  all_.push_back(std::move(ghost));
  return all_.back().get();
}

HintCard* HintCardPool::GetHintCard() {
  HintCard* ghost = nullptr;
  while (!ghost && !idelPool_.empty()) {
    ghost = idelPool_.back();
    idelPool_.pop_back();
    if (!ghost->rect) ghost = nullptr;
  }
  if (!ghost) ghost = Make();
  if (ghost) runPool_.push_back(ghost);
  return ghost;
}

// Hides ghosts but does not stop their tweens, which have to be killed by id. A ghost whose node
// is gone leaves the running pool without becoming idle.
void HintCardPool::Recycle() {
  eng::Node* front = front_.Get();
  while (!runPool_.empty()) {
    HintCard* ghost = runPool_.back();
    runPool_.pop_back();
    eng::Node* node = ghost->rect.Get();
    if (!node) continue;
    node->SetActive(false);
    if (eng::Image* glow = ghost->lightImage.Get()) glow->set_color(kGlowOff);
    if (front) node->SetParent(front);
    idelPool_.push_back(ghost);
  }
}

void HintCardPool::Show(HintCard& ghost, eng::SpritePtr sprite, eng::Vec3 at) {
  eng::Node* node = ghost.rect.Get();
  if (!node) return;
  if (eng::Image* image = ghost.cardImage.Get()) image->set_sprite(std::move(sprite));
  if (eng::Image* glow = ghost.lightImage.Get()) glow->set_color(kGlowOff);
  node->set_local_euler({0, 0, 0});
  // The scale comes from the template's width: a card width of 100 on a template 200 wide gives
  // 0.5, glow included. A node without a width cannot be scaled that way and takes the card size
  // directly.
  if (ghost.templateWidth > 0) {
    const float scale = cardSize_.x / ghost.templateWidth;
    node->set_local_scale({scale, scale, 1});
  } else {
    node->set_local_scale({1, 1, 1});
    node->set_size(cardSize_);
  }
  node->set_local_position(at);
  // The ghost shown last is drawn on top, so a run has to be cloned from its head down to overlap
  // like the real cards.
  node->SetAsLastSibling();
  node->SetActive(true);
}

HintCard* HintCardPool::Clone(const Card& c) {
  HintCard* ghost = GetHintCard();
  if (!ghost) return nullptr;
  const eng::Vec3 at = c.gh() ? c.gh()->Pos(&c) : eng::Vec3{};
  Show(*ghost, sprites_.FaceSprite(c.Suit(), c.Number(), styles_.SettingCardFront()), at);
  return ghost;
}

HintCard* HintCardPool::Clone(const StandbyHeap& sh) {
  HintCard* ghost = GetHintCard();
  if (!ghost) return nullptr;
  Show(*ghost, sprites_.BackSprite(styles_.SettingCardBack()), sh.Pos(nullptr));
  return ghost;
}

void HintCardPool::Glow(HintCard& ghost) {
  if (eng::Image* glow = ghost.lightImage.Get()) glow->set_color(eng::Color::White());
}

// Three loops of 0.8 s put the callback about 2.4 s after the call, with or without a glow.
void HintCardPool::Blink(HintCard& ghost, std::function<void()> callback) {
  eng::Image* glow = ghost.lightImage.Get();
  if (!glow) {
    // Without a glow the ghost still takes the glow's time, so a hint cycle keeps its pace.
    auto wait = tweens_.Float(ghost.rect.Get(), [] { return 0.0f; }, [](float) {}, 1, kBlinkTime);
    wait->SetLoops(3).SetId(kTweenId);
    if (callback) wait->OnComplete(std::move(callback));
    return;
  }
  glow->set_color(kGlowOff);
  auto fade = tweens_.Fade(&glow->node(), 1, kBlinkTime);
  fade->SetLoops(3, eng::LoopType::Restart).SetEase(eng::Ease::Linear).SetId(kTweenId);
  if (callback) fade->OnComplete(std::move(callback));
}

// Without a glow an empty tween of the same length stands in, so the caller still has one to wait
// on or kill. The ghost itself stays visible until Recycle.
eng::TweenPtr HintCardPool::Blink(const StandbyHeap& sh, int loop) {
  HintCard* ghost = Clone(sh);
  eng::Image* glow = ghost ? ghost->lightImage.Get() : nullptr;
  eng::Node* target = glow ? &glow->node() : (ghost ? ghost->rect.Get() : nullptr);
  eng::TweenPtr fade = glow ? tweens_.Fade(target, 1, kBlinkTime)
                            : tweens_.Float(target, [] { return 0.0f; }, [](float) {}, 1, kBlinkTime);
  fade->SetLoops(loop, eng::LoopType::Restart).SetEase(eng::Ease::Linear).SetId(kTweenId);
  return fade;
}
