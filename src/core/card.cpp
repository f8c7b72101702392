/*
 * Keeps one card's identity and drives its node: picture, turn, wobble and moves. Attach has to
 * come before the Init that takes a CardEnv, which without a node stores the services but builds
 * no tweens. ShowPicture chooses the sprite from the state at the moment it is called, so isFront_
 * and the suit must be set before a turn or redraw. A move first takes the card and those ToCards
 * lists to the front node, and SetParentToGH hands them to the column.
 */
#include "core/card.h"

#include <utility>

#include "core/game_heap.h"
#include "core/standby_heap.h"
#include "data/card_style_settings.h"
#include "engine/image.h"
#include "engine/node.h"
#include "engine/tween.h"
#include "layout/adaptive_layout.h"
#include "res/card_sprites.h"

namespace {
constexpr int kCardCount = 48;
constexpr float kWobbleDegrees = 14.0f;
}  // namespace

// The turn's callback captures this card, so its sequence must not outlive it.
Card::~Card() { KillTweens(); }

// Card 30 gets suit 1 at difficulty 0, suit 0 at 1 (30 / 24 is 1) and suit 2 at 2 (30 / 12 is 2,
// the third entry). Ids outside 0 to 47 and other difficulties give none, and Set then keeps the
// old suit.
std::optional<int> Card::SuitFor(int id, int difficulty) {
  if (id < 0 || id >= kCardCount) return std::nullopt;
  switch (difficulty) {
    case 0: return 1;
    case 1: return id / 24 == 0 ? 1 : 0;
    case 2: {
      constexpr int kFourSuits[] = {3, 0, 2, 1};
      return kFourSuits[id / 12];
    }
    default: return std::nullopt;
  }
}

void Card::Attach(eng::Node& node) {
  node_ = &node;
  image_ = node.GetComponent<eng::Image>();
}

void Card::Init(int id) {
  id_ = id;
  suit_ = 1;
  isFront_ = false;
  number_ = id % 6;
}

void Card::Init(int id, const CardEnv& env) {
  Init(id);
  sprites_ = &env.sprites;
  styles_ = &env.styles;
  tweens_ = &env.tweens;
  front_ = env.front;
  eng::Node* node = node_.Get();
  if (!node) return;
  BuildTweens(env.tweens);
  // The card does not remove this listener when it goes, so it holds handles and does nothing once
  // either node is gone.
  env.layout.AddLinser(
      [card = eng::Handle<eng::Node>(node), slot = eng::Handle<eng::Node>(&env.sizeSource)](int, float) {
        if (card && slot) card->set_size(slot->size());
      },
      99);
}

void Card::Set(int difficulty) {
  if (auto suit = SuitFor(id_, difficulty)) suit_ = *suit;
}

std::vector<Card*> Card::ToCards() {
  if (gh_) return gh_->GetCards(*this);
  return {this};
}

bool Card::IsCanMove() const { return gh_ && gh_->IsCanMove(*this) && touch_; }

bool Card::InStandby() const { return sh_ && !sh_->IsNull(); }

void Card::UpdateCardBackSprite() {
  if (!isFront_) ShowPicture();
}

void Card::UpdateCardFrontSprite() {
  if (isFront_) ShowPicture();
}

void Card::SetColorGray(bool b) {
  if (eng::Image* image = image_.Get()) image->set_color(b ? eng::Color::Gray() : eng::Color::White());
}

void Card::FilpAni(bool ani) {
  if (ani && flipTween_) {
    flipTween_->Restart();
    return;
  }
  // A turn still running (a resize in the middle of it) ends here: an edge-on card could not be
  // grabbed until it opened again.
  if (flipTween_ && flipTween_->playing()) flipTween_->Complete();
  ShowPicture();
}

void Card::Rotate() {
  for (Card* card : ToCards())
    if (card->rotateTween_) card->rotateTween_->Restart();
}

void Card::SetRaycastTarget(bool b) {
  if (eng::Image* image = image_.Get()) image->set_raycast_target(b);
}

void Card::MoveTo(eng::Vec3 position, float time, std::function<void()> callback) {
  FinishMove();
  // Has to come before the position is set, which is local to the parent that this call changes.
  SetParentToGF();
  eng::Node* node = node_.Get();
  if (node && tweens_ && time > 0) {
    eng::TweenPtr tween = tweens_->Move(node, position, time);
    tween->SetId(kMoveTweenId);
    if (callback) tween->OnComplete(std::move(callback));
    move_ = tween;
    return;
  }
  // Reached for a zero time too: the callback then runs before MoveTo returns, and it runs even
  // without a node.
  if (node) node->set_local_position(position);
  if (callback) callback();
}

void Card::SetParentToGF() {
  eng::Node* node = node_.Get();
  eng::Node* front = front_.Get();
  if (!node || !front) return;
  const std::vector<Card*> cards = ToCards();
  // Index 0 is taken to be this card. The others become its children first, so that moving this
  // one node carries them all.
  for (size_t i = 1; i < cards.size(); ++i)
    if (eng::Node* carried = cards[i]->node()) carried->SetParent(node, true);
  node->SetParent(front, true);
}

void Card::SetParentToGH() {
  eng::Node* column = gh_ ? gh_->node() : nullptr;
  if (!column) return;
  for (Card* card : ToCards())
    if (eng::Node* node = card->node()) node->SetParent(column, true);
}

void Card::StopMove() {
  // move_ does not own the tween, so lock() gives null once a finished move has been released, and
  // there is nothing to kill.
  if (const std::shared_ptr<eng::Tween> running = std::exchange(move_, {}).lock()) running->Kill();
}

void Card::FinishMove() {
  // Taken out first: the completed move's callback may start the card's next move.
  if (const std::shared_ptr<eng::Tween> running = std::exchange(move_, {}).lock()) running->Complete();
}

void Card::ShowPicture() {
  eng::Image* image = image_.Get();
  if (!image || !sprites_ || !styles_) return;
  image->set_sprite(isFront_ ? sprites_->FaceSprite(suit_, number_, styles_->SettingCardFront())
                             : sprites_->BackSprite(styles_->SettingCardBack()));
}

void Card::BuildTweens(eng::TweenManager& tweens) {
  KillTweens();
  eng::Node* node = node_.Get();
  flipTween_ = tweens.NewSequence();
  flipTween_->Append(tweens.ScaleX(node, 0, flipTime * 0.5f));
  flipTween_->AppendCallback([this] { ShowPicture(); });
  flipTween_->Append(tweens.ScaleX(node, 1, flipTime * 0.5f));
  // Kept after it completes, because FilpAni restarts this same sequence for each turn; paused so
  // that building it does not turn the card.
  flipTween_->SetId("CARD").SetAutoKill(false);
  flipTween_->Pause();

  rotateTween_ = tweens.NewSequence();
  // The angle goes 0, 14, -14, 0. The middle leg covers 28 degrees in half the time and the outer
  // ones 14 in a quarter each, so the average speed stays the same.
  rotateTween_->Append(tweens.Rotate(node, {0, 0, kWobbleDegrees}, rotateTime * 0.25f));
  rotateTween_->Append(tweens.Rotate(node, {0, 0, -kWobbleDegrees}, rotateTime * 0.5f));
  rotateTween_->Append(tweens.Rotate(node, {0, 0, 0}, rotateTime * 0.25f));
  rotateTween_->SetAutoKill(false);
  rotateTween_->Pause();
}

void Card::KillTweens() {
  StopMove();
  if (flipTween_) flipTween_->Kill();
  if (rotateTween_) rotateTween_->Kill();
  flipTween_.reset();
  rotateTween_.reset();
}
