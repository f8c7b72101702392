/*
 * Runs the win celebrations: 24 numbered entries that animate either the table's own cards or a
 * separate set of picture cards under their own container. PlayEntry ends a running celebration,
 * records the table with Snapshot, lets Start build the entry's recipes and wraps their sequence
 * in an outer one held in running_. Snapshot has to come before Start, because the builders
 * reparent, shrink or hide the table's cards. A celebration that completes goes through Finish,
 * which restores the table and reports to the caller after a pause; a killed one restores the
 * table without reporting. The recipes stay in recipes_ until the next entry is built.
 */
#include "fx/win_animtion_manage.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "core/card.h"
#include "engine/log.h"
#include "engine/pointer.h"
#include "engine/task.h"
#include "flow/game.h"
#include "layout/adaptive_layout.h"

namespace {

// The director constructed last. The destructor clears it only if it still points to that
// director, so destroying an older one leaves a newer one registered.
WinAnimtionManage* g_instance = nullptr;

// Entries 0 to 6 index the loop paths directly with this bound, and PlayAnition adds 16 to it for
// its highest entry, 23. Changing it shifts the random draw as well as the split in PlayLoop.
constexpr int kLoopShapes = 7;
// The table's cards shrink while they trace a shape or the snowflake's arms: at their full size
// they overlap so much that the outline of a club or a spade is lost.
constexpr float kShapeCardScale = 0.55f;
using eng::Ease;

}  // namespace

// The parameter is moved into services_, so the later initialisers read the member instead. This
// depends on services_ being declared before random_ and ctx_, since members are initialised in
// declaration order.
WinAnimtionManage::WinAnimtionManage(eng::TweenManager& tweens, WinAnimtionServices services)
    : tweens_(tweens),
      services_(std::move(services)),
      random_(services_.random ? *services_.random : ownRandom_),
      ctx_{tweens, services_.tasks, services_.screen, &random_} {
  g_instance = this;
  if (services_.layoutListeners) {
    const eng::Handle<WinAnimtionManage> self(this);
    // Paths and scales are worked out from the screen size when an entry is built, so a layout
    // change jumps the celebration to its end instead of letting it run on with old sizes. The
    // listener holds a handle and does nothing once that no longer resolves.
    services_.layoutListeners->AddLinser(
        [self](int, float) {
          if (auto* director = self.Get()) director->CompleteRunning();
        },
        kLayoutPriority);
  }
}

WinAnimtionManage::~WinAnimtionManage() {
  if (g_instance == this) g_instance = nullptr;
  if (running_) running_->Kill();
}

WinAnimtionManage* WinAnimtionManage::Instance() { return g_instance; }

// The lower bound of 1 keeps the divisions by this value finite when the screen reports a zero
// size.
float WinAnimtionManage::MinSide() const {
  const eng::Vec2 s = ctx_.Screen();
  return std::max(1.0f, std::min(s.x, s.y));
}

// Screen pixels per design unit, where the shorter side counts 1080 units: 1080 x 1920 gives 1,
// 720 x 1280 gives about 0.67.
float WinAnimtionManage::Fit() const { return MinSide() / 1080.0f; }

eng::TweenPtr WinAnimtionManage::PlayAnition(std::function<void()> onComplete, std::function<void()> onPlay) {
  // Both ends of the distribution are inclusive, so this draws 0 to 23.
  const int index = std::uniform_int_distribution<int>(0, kLoopShapes + 16)(random_);
  return PlayEntry(index, std::move(onComplete), std::move(onPlay));
}

// Returns null when the index is out of range, when there is no table or when no sequence could be
// built, and onComplete is not called then. The first two checks come before CompleteRunning, so
// such a request leaves a running celebration untouched.
eng::TweenPtr WinAnimtionManage::PlayEntry(int index, std::function<void()> onComplete, std::function<void()> onPlay) {
  if (index < 0 || index >= kEntryCount) {
    eng::LogError("WinAnimtionManage: no celebration " + std::to_string(index));
    return nullptr;
  }
  if (!services_.game || !services_.game->GameFront()) {
    eng::LogError("WinAnimtionManage: no table to celebrate on");
    return nullptr;
  }
  // One at a time: a celebration still running ends (and puts the table back) first.
  CompleteRunning();
  // Taken after the previous celebration has ended, so the poses are those of the restored table
  // and not of cards in mid-flight.
  Snapshot();
  // Must follow CompleteRunning: the ending celebration's Finish takes its own callback out of
  // this same member.
  onComplete_ = std::move(onComplete);
  playing_ = index;
  eng::TweenPtr sequence = Start(index, Report(std::move(onPlay)));
  if (!sequence) {
    Restore();
    playing_ = -1;
    return nullptr;
  }
  // The entry's own sequence inside one of the director's, which also sees a kill: a new deal
  // during the celebration still gets the table back.
  auto outer = tweens_.NewSequence();
  outer->Append(sequence);
  // The plain pointer serves only to compare identities. Capturing the owning pointer in the
  // sequence's own handler would let the sequence keep itself alive.
  const eng::Tween* raw = outer.get();
  outer->OnKill([this, self = eng::Handle<WinAnimtionManage>(this), raw] {
    // Finish resets running_, so a kill that comes after normal completion, or after another
    // celebration has taken over, must not restore the table a second time.
    if (!self.Get() || running_.get() != raw) return;
    Restore();
    running_.reset();
    playing_ = -1;
    onComplete_ = nullptr;
  });
  running_ = outer;
  return outer;
}

void WinAnimtionManage::CompleteRunning() {
  // The local copy keeps the sequence alive during Complete, because Finish resets running_ from
  // inside that call.
  if (eng::TweenPtr running = running_) running->Complete();
}

// Builds the callback that runs once a frame. It remembers the press count at the start, so
// presses counted before do not matter: with 5 at the start, the first frame that reads 6 ends the
// celebration. Without an input service there is no early end.
std::function<void()> WinAnimtionManage::Report(std::function<void()> onPlay) {
  const unsigned long long pressesAtStart = services_.input ? services_.input->PressCount() : 0;
  return [this, self = eng::Handle<WinAnimtionManage>(this), onPlay = std::move(onPlay), pressesAtStart] {
    if (!self.Get()) return;
    // Entry 23 is the car, whose recipe moves the cards along the loop while their rotation is set
    // here frame by frame.
    if (playing_ == 23) TurnCarCards();
    if (onPlay) onPlay();
    // Comes last because completing puts the table back and clears playing_; the steps above
    // expect a celebration still in progress.
    if (services_.input && services_.input->PressCount() != pressesAtStart) CompleteRunning();
  };
}

eng::TweenPtr WinAnimtionManage::Start(int index, std::function<void()> onPlay) {
  // Drops the previous entry's recipes. Finish leaves them alone, since it is called while a
  // recipe's own sequence is completing.
  recipes_.clear();
  if (index < 9) return PlayLoop(index, TableTargets(), std::move(onPlay));
  if (index < 16) return PlayPicture(index, std::move(onPlay));
  if (index < 19) return PlayPathPicture(index, std::move(onPlay));
  switch (index) {
    case 19: return PlayBallMove(std::move(onPlay));
    case 20: return PlayCircleTurn(std::move(onPlay));
    case 21: return PlayWave(std::move(onPlay));
    case 22: return PlayFireworks(std::move(onPlay));
    default: return PlayCar(std::move(onPlay));
  }
}

// --- the end of every entry ---

void WinAnimtionManage::Finish() {
  // Restoring and clearing running_ happen before the pause, so a new celebration can start during
  // it and the outer sequence's kill handler finds nothing left to do.
  Restore();
  running_.reset();
  playing_ = -1;
  // Moved out into the waiting handler, because a PlayEntry during the pause overwrites
  // onComplete_.
  auto done = std::move(onComplete_);
  onComplete_ = nullptr;
  auto wait = tweens_.NewSequence();
  // The pause is not stored in running_, so CompleteRunning does not shorten it.
  wait->AppendInterval(kEndDelay);
  wait->OnComplete([done = std::move(done)] {
    if (done) done();
  });
}

// Records what the entries may change on each card: parent, order, local pose, visibility and
// colour. A card without a node is skipped, and one without an image is noted as white.
void WinAnimtionManage::Snapshot() {
  poses_.clear();
  for (Card& card : services_.game->AllCards()) {
    eng::Node* node = card.node();
    if (!node) continue;
    CardPose pose;
    pose.node = node;
    pose.parent = node->parent();
    pose.sibling = node->SiblingIndex();
    pose.pos = node->local_position();
    pose.scale = node->local_scale();
    pose.euler = node->local_euler();
    pose.active = node->active_self();
    pose.color = card.image() ? card.image()->color() : eng::Color::White();
    poses_.push_back(pose);
  }
  // The front node is saved too, because entries 16 to 18 pulse and turn it as a whole.
  if (eng::Node* front = services_.game->GameFront()) {
    frontScale_ = front->local_scale();
    frontEuler_ = front->local_euler();
  }
}

void WinAnimtionManage::Restore() {
  // Back under their parents in their old order: lowest sibling index first.
  std::vector<CardPose*> order;
  for (auto& pose : poses_) order.push_back(&pose);
  // Placing a lower index later would push up cards already in place. Cards of different parents
  // share one list, which does no harm, as the order within each parent is kept.
  std::stable_sort(order.begin(), order.end(), [](const CardPose* a, const CardPose* b) { return a->sibling < b->sibling; });
  for (CardPose* pose : order) {
    eng::Node* node = pose->node.Get();
    eng::Node* parent = pose->parent.Get();
    // A card whose node is gone is skipped; one whose old parent is gone still gets its pose back
    // under its present parent.
    if (!node) continue;
    if (parent && node->parent() != parent) node->SetParent(parent, false);
    if (parent) node->SetSiblingIndex(pose->sibling);
    // The saved values are relative to the old parent, so they are written after the reparenting.
    node->set_local_position(pose->pos);
    node->set_local_scale(pose->scale);
    node->set_local_euler(pose->euler);
    node->SetActive(pose->active);
    if (auto* image = node->GetComponent<eng::Image>()) image->set_color(pose->color);
  }
  // With the list empty, another Restore before the next Snapshot moves no cards.
  poses_.clear();
  if (eng::Node* front = services_.game ? services_.game->GameFront() : nullptr) {
    front->set_local_scale(frontScale_);
    front->set_local_euler(frontEuler_);
  }
  if (eng::Node* svg = svgAni_.Get()) {
    svg->SetActive(false);
    // The fireworks fade these cards out, so their colour is reset along with hiding the
    // container.
    for (eng::Node* card : aniCard_)
      if (auto* image = card->GetComponent<eng::Image>()) image->set_color(eng::Color::White());
  }
}

// --- the cards ---

std::vector<Card*> WinAnimtionManage::Range(std::vector<Card*> cards, bool isGameFront) {
  // Mixes the list by swapping each place with a randomly drawn one. An empty list skips the loop,
  // so the distribution is never built with an upper end of -1.
  const int count = static_cast<int>(cards.size());
  for (int i = 0; i < count; ++i)
    std::swap(cards[i], cards[std::uniform_int_distribution<int>(0, count - 1)(random_)]);
  // Under the front node the cards follow its scale and rotation, which the pulse and turn of
  // entries 16 to 18 rely on.
  if (isGameFront)
    if (eng::Node* front = services_.game->GameFront())
      for (Card* card : cards)
        if (eng::Node* node = card->node()) node->SetParent(front, true);
  return cards;
}

// Changes the table as well as listing it: the cards end up shuffled, under the front node and
// active. Call it only after Snapshot, or the old state is lost.
fx::Targets WinAnimtionManage::TableTargets() {
  std::vector<Card*> cards;
  for (Card& card : services_.game->AllCards()) cards.push_back(&card);
  fx::Targets targets;
  for (Card* card : Range(cards, true))
    if (eng::Node* node = card->node()) {
      // Cards that were hidden on the table take part too; Restore hides them again.
      node->SetActive(true);
      targets.push_back(node);
    }
  return targets;
}

const std::vector<eng::Node*>& WinAnimtionManage::AniCards() {
  // Built on first use, and again if the container node has gone, in which case the stored card
  // pointers are replaced with it. The container starts hidden until SetAniCardSprite shows it.
  if (!svgAni_.Get() && services_.layer) {
    eng::Node* svg = services_.layer->AddChild("svgAni");
    svg->SetActive(false);
    svgAni_ = svg;
    aniCard_.clear();
    for (int i = 0; i < fx::kPictureCards; ++i) {
      eng::Node* card = svg->AddChild("AniCard" + std::to_string(i));
      card->AddComponent<eng::Image>();
      aniCard_.push_back(card);
    }
  }
  return aniCard_;
}

// Prepares the picture cards for an entry: size, scale, rotation and a random face, but not yet
// the place. It also hides the table's cards, so Snapshot must have run before.
void WinAnimtionManage::SetAniCardSprite(const fx::Picture& picture) {
  const auto& aniCards = AniCards();
  eng::Node* svg = svgAni_.Get();
  if (!svg) return;
  // The container works in design units: its scale is the screen's pixels per unit.
  const float fit = Fit();
  svg->set_local_scale({fit, fit, 1});
  svg->SetAsLastSibling();
  std::vector<Card*> cards;
  for (Card& card : services_.game->AllCards()) cards.push_back(&card);
  const std::vector<Card*> shuffled = Range(cards, false);
  // Dividing by the fit cancels the container's scale. At a fit of 2/3, a card 120 pixels wide
  // becomes 180 units, which show as 120 pixels again.
  const eng::Vec2 cardSize = services_.game->CardSize() * (1 / fit);
  for (size_t i = 0; i < aniCards.size(); ++i) {
    eng::Node* node = aniCards[i];
    // A picture with fewer points than cards is used again from its start. It must have at least
    // one point, or the modulo divides by zero.
    const fx::PicturePoint& p = picture[i % picture.size()];
    node->set_size(cardSize);
    node->set_local_scale({p.scale, p.scale, 1});
    node->set_local_euler({0, 0, p.rotation});
    // Parks the card far outside the view until a tween places it, so cards whose part starts
    // late, such as the fireworks' sparks, do not show early.
    node->set_local_position({1000000, 1000000, 1000000});
    if (auto* image = node->GetComponent<eng::Image>()) {
      image->set_color(eng::Color::White());
      // Faces repeat only when the table has fewer cards than the picture set.
      if (services_.face && !shuffled.empty()) image->set_sprite(services_.face(*shuffled[i % shuffled.size()]));
    }
  }
  svg->SetActive(true);
  for (Card& card : services_.game->AllCards())
    if (eng::Node* node = card.node()) node->SetActive(false);
}

fx::Targets WinAnimtionManage::Group(int g) {
  const auto& cards = AniCards();
  // A half-open range: with 13 cards to a group, g = 1 gives cards 13 to 25. g runs from 0 to 3.
  return fx::Targets(cards.begin() + g * fx::kGroupCards, cards.begin() + (g + 1) * fx::kGroupCards);
}

// --- entries 0 to 8: loops round a shape, snowflake arms, the screen's edge ---

eng::TweenPtr WinAnimtionManage::PlayLoop(int index, const fx::Targets& cards, std::function<void()> onPlay) {
  const auto& shapes = fx::Shapes();
  // Layout values below 2 count as portrait, and so does a missing layout service.
  const bool portrait = !services_.layout || services_.layout() < 2;
  const float fit = Fit();
  std::unique_ptr<fx::BaseWinAnimation> recipe;
  if (index < 8)
    for (eng::Node* card : cards) {
      // Entry 8 is left out, as its rectangle is set up with the full card size. Restore brings
      // back the scale from the snapshot.
      const eng::Vec3 scale = card->local_scale();
      card->set_local_scale({scale.x * kShapeCardScale, scale.y * kShapeCardScale, scale.z});
    }
  if (index < kLoopShapes) {
    auto loop = std::make_unique<fx::LoopPathAnimation>(ctx_);
    // Shape 6 gets a loop count of 2, the others 1. These cards sit under the front node and not
    // in the scaled container, so the path itself is multiplied by the fit.
    loop->Setting(shapes.loopPaths[index], aniTime, Ease::InOutQuart, index == 6 ? 2 : 1, (portrait ? 1 : 0.8f) * fit);
    recipe = std::move(loop);
  } else if (index == 7) {
    auto snow = std::make_unique<fx::SnowflakeAniamtion>(ctx_);
    snow->Setting(shapes.snowflakePaths, aniTime, 0.3f, 3, fit, Ease::InOutQuart);
    recipe = std::move(snow);
  } else {
    auto rect = std::make_unique<fx::RectangleAnimation>(ctx_);
    rect->Setting(services_.game->CardSize(), aniTime, Ease::InOutQuart, 1);
    recipe = std::move(rect);
  }
  // Taken before the move, which leaves recipe empty. recipes_ then owns the object while its
  // sequence plays.
  fx::BaseWinAnimation* played = recipe.get();
  recipes_.push_back(std::move(recipe));
  return played->Play(cards, [this] { Finish(); }, std::move(onPlay), services_.game->GameFront());
}

// --- entries 9 to 15: pictures of 52 cards ---

std::unique_ptr<fx::CompositeAnimation> WinAnimtionManage::PictureComposite(int index, const fx::Points& pos) {
  // Design units per pixel, the inverse of Fit. The picture cards move in the container's units
  // while the screen is measured in pixels, so the recipes that reach beyond the screen get this
  // as their scale.
  const float k = 1080.0f / MinSide();
  // The shorter side cancels out: at 720 pixels, 0.8 x 720 x 1.5 = 864, the same as the value
  // written out for entries 9 and 11.
  const float wander = 0.8f * MinSide() * k;  // 0.8 of the shorter side, in design units
  auto composite = std::make_unique<fx::CompositeAnimation>(ctx_);
  const auto around = [&](bool in, float time) {
    auto a = std::make_unique<fx::AroundAnimation>(ctx_, in);
    a->Setting(pos, time, Ease::InOutQuart, k);
    return a;
  };
  const auto vertical = [&](bool rising, float time, float delay) {
    auto v = std::make_unique<fx::VerticalAnimation>(ctx_, rising);
    v->Setting(pos, time, delay, Ease::Linear, k, true);
    return v;
  };
  const auto ranom = [&](float size) {
    auto r = std::make_unique<fx::RanomMoveAnimation>(ctx_);
    r->Setting(pos, 2, {size, size}, 4, Ease::Linear);
    return r;
  };
  const auto rotate = [&](bool aboutX) {
    auto r = std::make_unique<fx::RotateAxisAnimation>(ctx_, aboutX);
    r->Setting(pos, 2, 0.05f, Ease::Linear, true);
    return r;
  };
  // Each picture is three parts on the same cards, played in the order added: arrive at the
  // positions, move about them, leave.
  switch (index) {
    case 9:  // butterfly
      composite->Add(around(true, 0.6f)).Add(ranom(864)).Add(around(false, 0.7f));
      break;
    case 10:  // Eiffel tower
      composite->Add(vertical(true, 0.6f, 0.1f)).Add(rotate(false)).Add(vertical(false, 0.7f, 0.1f));
      break;
    case 11:  // boat
      composite->Add(vertical(true, 0.6f, 0.05f)).Add(ranom(864)).Add(around(false, 0.7f));
      break;
    case 13:  // banana
      composite->Add(vertical(true, 0.6f, 0.1f)).Add(rotate(true)).Add(vertical(false, 0.7f, 0.1f));
      break;
    case 15:  // diamond
      composite->Add(vertical(true, 0.6f, 0.1f)).Add(ranom(wander)).Add(around(false, 0.7f));
      break;
    default:  // music note, snowflake picture
      composite->Add(around(true, 0.6f)).Add(ranom(wander)).Add(around(false, 0.7f));
      break;
  }
  return composite;
}

eng::TweenPtr WinAnimtionManage::PlayPicture(int index, std::function<void()> onPlay) {
  const auto& s = fx::Shapes();
  const bool portrait = !services_.layout || services_.layout() < 2;
  // The order must match entries 9 to 15, since the index minus 9 selects from it: entry 12 takes
  // the music note, entry 14 the snowflake. Only the tower has a separate landscape picture.
  const fx::Picture* pictures[] = {&s.butterflyPos, portrait ? &s.eiffelTowerPos : &s.eiffelTowerPos_L, &s.boatPos,
                                   &s.musicNotePos,  &s.bananaPos, &s.snowflakePos, &s.diamondPos};
  const fx::Picture& picture = *pictures[index - 9];
  // Must come before Play, which needs the container and its cards to exist and uses the container
  // as host of the per-frame report.
  SetAniCardSprite(picture);
  auto composite = PictureComposite(index, fx::Positions(picture));
  fx::CompositeAnimation* played = composite.get();
  recipes_.push_back(std::move(composite));
  return played->Play(AniCards(), [this] { Finish(); }, std::move(onPlay), svgAni_.Get());
}

// --- entries 16 to 18: the table's cards drawn along a path, pulsed, turned and faded ---

eng::TweenPtr WinAnimtionManage::PlayPathPicture(int index, std::function<void()> onPlay) {
  const auto& s = fx::Shapes();
  const bool portrait = !services_.layout || services_.layout() < 2;
  const float b = portrait ? 1 : 0.9f;
  std::vector<fx::Points> paths;
  eng::Vec3 turn;
  if (index == 16) {
    paths = {s.vortexPath};
    turn = {0, 360, 0};
  } else if (index == 17) {
    paths = {s.starPath2};
    turn = {0, 0, -360};
  } else {
    paths = {s.siPath0, s.siPath1};
    turn = {0, 360, 0};
  }
  // Also moves the cards under the front node, so that the groups below can pulse and turn the
  // whole picture through that one node.
  const fx::Targets cards = TableTargets();
  eng::Node* front = services_.game->GameFront();
  auto composite = std::make_unique<fx::CompositeAnimation>(ctx_);
  auto show = std::make_unique<fx::ShowPathAnimation>(ctx_);
  show->Setting(paths, 1.3f, b * Fit());
  auto pulse = std::make_unique<fx::ScaleAnimation>(ctx_);
  pulse->Setting(1.1f, 1.3f, 2, Ease::Linear);
  auto spin = std::make_unique<fx::RoateAnimation>(ctx_);
  spin->Setting(turn, 0.3f, Ease::Linear);
  auto fade = std::make_unique<fx::FadeAnimation>(ctx_);
  fade->Setting(0, 0.5f, Ease::Linear);
  composite->Add(std::move(show)).Add(std::move(pulse)).Add(std::move(spin)).Add(std::move(fade));
  fx::CompositeAnimation* played = composite.get();
  recipes_.push_back(std::move(composite));
  // The groups pair with the parts by position: show on the cards, pulse and turn on the front
  // node, fade on the cards. Adding a part needs a group here too, or the composite logs a
  // mismatch and stays empty.
  return played->Play({cards, {front}, {front}, cards}, [this] { Finish(); }, std::move(onPlay), front);
}

// --- entries 19 to 23: the animation cards in four groups of 13 ---

eng::TweenPtr WinAnimtionManage::PlayBallMove(std::function<void()> onPlay) {
  const auto& s = fx::Shapes();
  // Small cards, those of the ring turned to point away from the middle: a round ball.
  fx::Picture start;
  for (int i = 0; i < fx::kPictureCards; ++i) {
    const int k = i % static_cast<int>(s.ballMovePos.size());
    // Point 0 is the middle and stays upright. The ring follows in steps of 30 degrees: k = 1
    // gives -90, k = 4 gives 0, k = 7 gives 90.
    start.push_back({s.ballMovePos[k], 0.32f, k == 0 ? 0.0f : 30.0f * static_cast<float>(k - 1) - 90});
  }
  SetAniCardSprite(start);
  auto composite = std::make_unique<fx::CompositeAnimation>(ctx_);
  for (int g = 0; g < 4; ++g) {
    auto move = std::make_unique<fx::MoveAnimation>(ctx_);
    move->Setting(s.ballMovePos, s.ballMovePath, 3, Ease::InSine);
    composite->Add(std::move(move));
  }
  fx::CompositeAnimation* played = composite.get();
  recipes_.push_back(std::move(composite));
  // The four parts are set up alike and differ by their start alone: 0, 0.3, 0.6 and 0.9 seconds.
  return played->Play(0.3f, {Group(0), Group(1), Group(2), Group(3)}, [this] { Finish(); }, std::move(onPlay),
                      svgAni_.Get());
}

eng::TweenPtr WinAnimtionManage::PlayCircleTurn(std::function<void()> onPlay) {
  const auto& s = fx::Shapes();
  SetAniCardSprite(fx::Picture(fx::kPictureCards, {s.circleTurnBigPath[0], 0.42f, 0}));
  auto composite = std::make_unique<fx::CompositeAnimation>(ctx_);
  std::vector<float> delays;
  std::vector<fx::Targets> groups;
  // Keeps composite, delays and groups in step, as part i is played on groups[i] at delays[i].
  const auto path = [&](const fx::Points& points, float time, float lastDelay, const fx::Targets& targets, float at) {
    auto p = std::make_unique<fx::DelayPathAnimation>(ctx_);
    p->Setting(points, time, lastDelay, Ease::Linear, 1);
    composite->Add(std::move(p));
    delays.push_back(at);
    groups.push_back(targets);
  };
  path(s.circleTurnBigPath, 1.2f, 0.6f, AniCards(), 0);
  for (int g = 0; g < 4; ++g) path(s.circleTurnSmallPaths[g], 1.2f, 0.6f, Group(g), 2.0f);
  for (int j = 0; j < fx::kPictureCards; ++j)
    for (int wave = 0; wave < 2; ++wave) {
      auto spin = std::make_unique<fx::RoateAnimation>(ctx_);
      spin->Setting({0, 0, -360}, 0.6f, Ease::Linear);
      composite->Add(std::move(spin));
      // The first spins are spread over the 52 cards, so card 26 starts at 0.3 s. The second ones
      // are spread within each group of 13, from 2.0 s for its first card to 2.6 s for its last.
      delays.push_back(wave == 0 ? static_cast<float>(j) * 0.6f / 52 : 2.0f + static_cast<float>(j % 13) * 0.6f / 12);
      groups.push_back({AniCards()[j]});
    }
  // Leads each group from the big circle's first point to the start of its small circle. It is
  // added last yet starts at 1.3 s, since the delays and not the order of adding place the parts.
  for (int g = 0; g < 4; ++g)
    path({s.circleTurnBigPath[0], s.circleTurnSmallPaths[g][0]}, 0.6f, 0.3f, Group(g), 1.3f);
  fx::CompositeAnimation* played = composite.get();
  recipes_.push_back(std::move(composite));
  return played->Play(delays, groups, [this] { Finish(); }, std::move(onPlay), svgAni_.Get());
}

eng::TweenPtr WinAnimtionManage::PlayWave(std::function<void()> onPlay) {
  const auto& s = fx::Shapes();
  fx::Picture start;
  for (int i = 0; i < fx::kPictureCards; ++i) start.push_back({s.wavePaths[i / fx::kGroupCards][0], 0.42f, 0});
  SetAniCardSprite(start);
  auto composite = std::make_unique<fx::CompositeAnimation>(ctx_);
  // The waves run the whole width: wider screens stretch them.
  const float stretch = std::max(1.0f, ctx_.Screen().x * 1080.0f / MinSide() / 1080.0f);
  // A copy, because the shapes are shared between celebrations. A 1920 x 1080 screen stretches x
  // by about 1.78, a portrait one by 1.
  std::vector<fx::Points> waves = s.wavePaths;
  for (auto& wave : waves)
    for (auto& p : wave) p.x *= stretch;
  for (int g = 0; g < 4; ++g) {
    auto p = std::make_unique<fx::DelayPathAnimation>(ctx_);
    p->Setting(waves[g], 4, 1, Ease::Linear, 1);
    composite->Add(std::move(p));
  }
  fx::CompositeAnimation* played = composite.get();
  recipes_.push_back(std::move(composite));
  // The delay of 0 starts the four waves together; the overload without a delay would play them
  // one after another.
  return played->Play(0.0f, {Group(0), Group(1), Group(2), Group(3)}, [this] { Finish(); }, std::move(onPlay),
                      svgAni_.Get());
}

eng::TweenPtr WinAnimtionManage::PlayFireworks(std::function<void()> onPlay) {
  const auto& s = fx::Shapes();
  fx::Picture start;
  for (int i = 0; i < fx::kPictureCards; ++i) start.push_back(s.fireworksPos[i % fx::kGroupCards]);
  SetAniCardSprite(start);
  const float k = 1080.0f / MinSide();
  // The screen's height in design units, so a rocket starts one full height below its burst point
  // and therefore below the bottom edge.
  const float screenH = ctx_.Screen().y * k;
  auto composite = std::make_unique<fx::CompositeAnimation>(ctx_);
  std::vector<float> delays;
  std::vector<fx::Targets> groups;
  const auto add = [&](std::unique_ptr<fx::BaseWinAnimation> part, float at, eng::Node* card) {
    composite->Add(std::move(part));
    delays.push_back(at);
    groups.push_back({card});
  };
  for (int g = 0; g < 4; ++g) {
    // r is drawn anew for each rocket, yet the starts stay in order: 0, then 0.6 to 0.8, 1.2 to
    // 1.6 and 1.8 to 2.4 seconds.
    const float r = ctx_.Uniform(0.6f, 0.8f), x = ctx_.Uniform(-0.3f, 0.3f), y = ctx_.Uniform(0, 0.25f);
    const float start = static_cast<float>(g) * r;
    // The burst point, in design units (the shorter side is 1080).
    const eng::Vec3 burst{x * 1080, y * 1080, 0};
    eng::Node* rocket = AniCards()[g * fx::kGroupCards];
    auto rise = std::make_unique<fx::MoveAnimation>(ctx_);
    rise->Setting({burst - eng::Vec3{0, screenH, 0}}, {burst - eng::Vec3{0, screenH, 0}, burst}, 0.8f, Ease::Linear);
    add(std::move(rise), start, rocket);
    auto vanish = std::make_unique<fx::FadeAnimation>(ctx_);
    vanish->Setting(0, 0.001f, Ease::Linear);
    // The rocket vanishes at the moment its rise ends, which is also when the sparks begin to fly.
    add(std::move(vanish), start + 0.8f, rocket);
    for (int i = 1; i < fx::kGroupCards; ++i) {
      eng::Node* spark = AniCards()[g * fx::kGroupCards + i];
      // Rotation counts from up and the cosine and sine from the right, hence the 90: a spark with
      // rotation 0 gets 90 degrees and flies straight up, the way its top points.
      const float a = (s.fireworksPos[i].rotation + 90) * std::numbers::pi_v<float> / 180;
      const eng::Vec3 up{std::cos(a), std::sin(a), 0};
      auto fly = std::make_unique<fx::MoveAnimation>(ctx_);
      fly->Setting({burst + up * 100}, {burst + up * 100, burst + up * 200}, 0.4f, Ease::Linear);
      add(std::move(fly), start + 0.8f, spark);
      auto fade = std::make_unique<fx::FadeAnimation>(ctx_);
      fade->Setting(0, 0.4f, Ease::Linear);
      // The fade begins once the flight of 0.4 s is over, so a spark is gone 1.6 s after its
      // rocket's start.
      add(std::move(fade), start + 1.2f, spark);
    }
  }
  fx::CompositeAnimation* played = composite.get();
  recipes_.push_back(std::move(composite));
  return played->Play(delays, groups, [this] { Finish(); }, std::move(onPlay), svgAni_.Get());
}

eng::TweenPtr WinAnimtionManage::PlayCar(std::function<void()> onPlay) {
  const auto& s = fx::Shapes();
  SetAniCardSprite(fx::Picture(fx::kPictureCards, {s.carPath[0], 0.36f, 0}));
  auto loop = std::make_unique<fx::LoopPathAnimation>(ctx_);
  // The path needs no fit here, because the container already scales design units to the screen.
  loop->Setting(s.carPath, 5, Ease::Linear, 1, 1);
  fx::BaseWinAnimation* played = loop.get();
  recipes_.push_back(std::move(loop));
  return played->Play(AniCards(), [this] { Finish(); }, std::move(onPlay), svgAni_.Get());
}

void WinAnimtionManage::TurnCarCards() {
  const auto& cards = AniCards();
  const size_t n = cards.size();
  for (size_t i = 0; i < n; ++i) {
    // The last card looks at the first, which closes the loop.
    const eng::Vec3 d = cards[(i + 1) % n]->local_position() - cards[i]->local_position();
    // Two cards at the same place give no direction, and the division below would be by zero; the
    // card keeps its rotation.
    if (std::hypot(d.x, d.y) < 1e-3f) continue;
    // The angle from up to the way to the next card; negative when that way points right.
    float angle = std::acos(std::clamp(d.y / std::hypot(d.x, d.y), -1.0f, 1.0f)) * 180 / std::numbers::pi_v<float>;
    // acos cannot tell left from right: a next card straight to the right or left gives 90 either
    // way, and the sign makes it -90 for right.
    if (d.x > 0) angle = -angle;
    cards[i]->set_local_euler({0, 0, angle});
  }
}
