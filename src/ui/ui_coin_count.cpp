/*
 * Runs the coin strip: its slide in and out, the number on it, the "+" button that offers a reward
 * video, and the flight of awarded coins. Open and Close count references, so the strip stays
 * while one opener still needs it. Slide and WatchVideo are tasks that learn from Opening whether
 * to carry on or turn round. Grant stores an award at once and Land lets it into the displayed
 * number, with inFlight_ holding the difference between the two.
 */
#include "ui/ui_coin_count.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/canvas_group.h"
#include "engine/log.h"
#include "platform/reward_video.h"
#include "text/language_manager.h"
#include "text/language_setup.h"
#include "text/my_string.h"
#include "ui/ui_confirm_panel.h"
#include "ui/ui_get_coin_panel.h"
#include "ui/ui_manager.h"
#include "ui/ui_panel.h"

namespace {

constexpr float kCheckEvery = 0.5f;

eng::Vec3 Lerp3(eng::Vec3 a, eng::Vec3 b, float t) { return a + (b - a) * t; }

}  // namespace

UICoinCount::UICoinCount(CoinStripServices services) : services_(std::move(services)) { buttonClick = true; }

void UICoinCount::OnBound() {
  eng::Node* root = node().Find("root");
  root_ = root;
  if (!root) {
    eng::LogError("UICoinCount: the template has no \"root\"");
    return;
  }
  target_ = root->Find("target");
  if (eng::Node* t = root->Find("text")) text_ = t->GetComponent<eng::Text>();
  if (eng::Node* add = root->Find(std::string(kAdd))) {
    auto* group = add->GetComponent<eng::CanvasGroup>();
    addCG_ = group ? group : add->AddComponent<eng::CanvasGroup>();
    addCG_->set_alpha(0);
  }
  // Coins must be numbered without a gap, since the search stops at the first missing name: Coin0,
  // Coin1 and Coin3 yield two coins. Scale 0 keeps each one invisible until its flight.
  for (int i = 0;; ++i) {
    eng::Node* coin = node().Find("Coin" + std::to_string(i));
    if (!coin) break;
    coin->set_local_scale({0, 0, 1});
    coins_.emplace_back(coin);
  }
  if (!target_.Get() || !text_.Get() || coins_.empty())
    eng::LogError("UICoinCount: the template needs \"target\", \"text\" and \"Coin0\"...");
  SetX(kClosedX);
  if (services_.coins) UpdateText(services_.coins());
}

float UICoinCount::x() const {
  const eng::Node* root = root_.Get();
  return root ? root->anchored_position().x : kClosedX;
}

void UICoinCount::SetX(float x) {
  if (eng::Node* root = root_.Get()) {
    const eng::Vec3 p = root->anchored_position();
    root->set_anchored_position(eng::Vec3{x, p.y, p.z});
  }
}

bool UICoinCount::Opening() const {
  const auto* group = canvasGroup();
  // The raycast flag doubles as the open state for the tasks; a strip without a canvas group
  // counts as closed.
  return group && group->blocks_raycasts();
}

void UICoinCount::Open() {
  UIManager* ui = manager();
  // Only the first opener runs the base Open and starts the tasks; later ones add a reference and
  // bring the strip to the front. Two opens and one Close leave references_ at 1 and the strip in
  // place.
  if (references_ == 0) {
    UIPanelBase::Open();
    if (ui) {
      // The "+" button is checked once the opener has reached the top of the stack.
      const eng::Handle<UICoinCount> self(this);
      ui->tasks().Start(&node(), [](eng::Handle<UICoinCount> strip) -> eng::Task {
        co_await eng::NextFrame{};
        if (auto* s = strip.Get()) s->CheakVideo();
      }(self));
      // A running slide is kept, because it turns round by itself and a second one would fight it
      // over the position.
      if (!moveCor_ || !ui->tasks().Running(moveCor_)) moveCor_ = ui->tasks().Start(&node(), Slide());
      if (!videoCor_ || !ui->tasks().Running(videoCor_)) videoCor_ = ui->tasks().Start(&node(), WatchVideo());
    }
  }
  ++references_;
  node().SetAsLastSibling();
}

void UICoinCount::Close() {
  // A surplus Close is ignored, so the count never drops below zero and the next Open still counts
  // as the first.
  if (references_ <= 0) return;
  if (--references_ > 0) return;
  // Input goes off before the slide is started, since the slide takes its direction from the open
  // state.
  SetInput(false);
  if (UIManager* ui = manager())
    if (!moveCor_ || !ui->tasks().Running(moveCor_)) moveCor_ = ui->tasks().Start(&node(), Slide());
}

eng::Task UICoinCount::Slide() {
  co_await eng::NextFrame{};
  UIManager* ui = manager();
  const float dt = ui ? ui->tasks().delta() : 1.0f / 60;
  // The step covers 330 units in aniTime seconds: with aniTime at 0.33 and a frame of 1/60 second
  // that is about 16.7 units. The lower limit of 0.01 prevents a division by zero.
  const float speed = 330 / std::max(UIPanel::aniTime, 0.01f) * dt;
  float x = Opening() ? kClosedX - 1 : 1;
  while (true) {
    // The open state is read every frame, so a strip reopened while it slides out turns round.
    x += Opening() ? -speed : speed;
    if (x <= 0 || x >= kClosedX) break;
    SetX(x);
    co_await eng::NextFrame{};
  }
  // The end state comes from Opening, not from the side on which x left the range, and x is then
  // set to the exact end. The strip is made transparent only after it has slid out.
  if (!Opening()) {
    if (auto* group = canvasGroup()) group->set_alpha(0);
    HideAdd();
  }
  SetX(Opening() ? 0 : kClosedX);
  moveCor_ = 0;
}

eng::Task UICoinCount::WatchVideo() {
  while (Opening()) {
    // Polled because a video may finish loading while the strip is already open.
    co_await eng::Seconds(kCheckEvery);
    CheakVideo();
  }
  videoCor_ = 0;
}

void UICoinCount::UpdateText(int count) {
  // Coins still in the air are stored already but not shown until they land.
  if (eng::Text* t = text_.Get()) t->set_text(std::to_string(std::max(0, count - inFlight_)));
}

void UICoinCount::Grant(int count) {
  if (!services_.setCoins || !services_.coins) return;
  const int before = services_.coins();
  // Added in 64 bits so the sum cannot overflow before it is clamped: 2147483640 + 50 is stored as
  // 2147483647.
  const long long after = static_cast<long long>(before) + count;
  // Raised before the total is stored, so an UpdateText made during setCoins already leaves the
  // award out: 120 stored with 20 in flight shows 100.
  inFlight_ += count;
  services_.setCoins(static_cast<int>(std::clamp<long long>(after, 0, INT32_MAX)));
}

void UICoinCount::Land(int count) {
  // The floor at zero covers an award that Grant skipped for lack of services and so never added
  // here.
  inFlight_ = std::max(0, inFlight_ - count);
  if (services_.coins) UpdateText(services_.coins());
}

const std::string& UICoinCount::text() const {
  static const std::string none;
  const eng::Text* t = text_.Get();
  return t ? t->text() : none;
}

bool UICoinCount::addShown() const {
  const eng::CanvasGroup* add = addCG_.Get();
  return add && add->alpha() > 0;
}

void UICoinCount::CheakVideo() {
  eng::CanvasGroup* add = addCG_.Get();
  UIManager* ui = manager();
  // This only ever turns the button on; HideAdd turns it off when the strip has slid out.
  if (!add || !ui || add->alpha() > 0) return;
  if (ui->GetTop() == UIPanelType::theme && services_.video && services_.video->IsRewardLoaded()) add->set_alpha(1);
}

void UICoinCount::HideAdd() {
  if (eng::CanvasGroup* add = addCG_.Get(); add && add->alpha() > 0) add->set_alpha(0);
}

void UICoinCount::OnButtonClick(const std::string& buttonName) {
  if (buttonName != kAdd) {
    UIPanelBase::OnButtonClick(buttonName);
    return;
  }
  UIManager* ui = manager();
  // The button is hidden by alpha alone, so a click on it while invisible has to be refused here.
  if (!addShown() || !ui) return;
  auto* confirm = ui->GetPanel<UIConfirmPanel>(UIPanelType::confirm);
  if (!confirm) return;
  RewardVideo* video = services_.video;
  // The confirmation and the reward come later, so the callbacks keep a handle and look the
  // manager up again.
  const eng::Handle<UIManager> uiHandle(ui);
  confirm->SetConfirmYesEvent(
      [] {
        const LanguageManager* lm = LanguageManager::Instance();
        return MyString::AppendFormat(lm ? lm->GetString(kTextWatchVideoForCoins) : "{0}", kVideoCoins);
      },
      [video, uiHandle] {
        if (!video) return;
        video->ShowRewardVideo(
            [uiHandle] {
              UIManager* manager = uiHandle.Get();
              if (!manager) return;
              if (auto* reward = manager->GetPanel<UIGetCoinPanel>(UIPanelType::getcoin)) {
                // Set before Open, so the panel has its amount by the time it opens.
                reward->Count = kVideoCoins;
                manager->Open(UIPanelType::getcoin);
              }
            },
            {});
      });
  ui->Open(UIPanelType::confirm);
}

float UICoinCount::cureveY(float p) {
  // Up quickly, then across: the coins arc towards the strip.
  const float t = std::clamp(p, 0.0f, 1.0f);
  // Halfway through the flight the height is already at 1 - 0.25 = 0.75 of its path, while x moves
  // evenly.
  return 1 - (1 - t) * (1 - t);
}

float UICoinCount::CoinAni(eng::Node& origin, int count, bool Multiple) {
  UIManager* ui = manager();
  // The award is stored now, so a quit during the flight loses nothing; the number rises as the
  // coins land.
  Grant(count);
  if (coins_.empty() || !ui) {
    // No flight will run to call Land, so the award lands here; otherwise inFlight_ would stay
    // raised and the number would remain too low.
    Land(count);
    return 0;
  }
  const eng::Handle<eng::Node> from(&origin);
  if (!Multiple) {
    ui->tasks().Start(&node(), Flight(coins_[0], from, count, 0));
    return intervalTime + moveTime;
  }
  const int n = static_cast<int>(coins_.size());
  // With 50 coins over 8 nodes each carries 6 and the last 50 - 42 = 8. With 3 over 5 the share is
  // 0 and the last carries all 3.
  const int share = count / n;
  // Whatever the whole-number shares leave over rides with the last coin.
  for (int i = 0; i < n; ++i)
    ui->tasks().Start(&node(), Flight(coins_[i], from, i + 1 == n ? count - share * (n - 1) : share,
                                      intervalTime * static_cast<float>(i)));
  // The last coin sets off at intervalTime * (n - 1), so the returned time runs one interval past
  // its planned landing.
  return moveTime + intervalTime * static_cast<float>(n);
}

eng::Task UICoinCount::Flight(eng::Handle<eng::Node> coin, eng::Handle<eng::Node> origin, int count, float delay) {
  if (delay > 0) co_await eng::Seconds(delay);
  eng::Node* c = coin.Get();
  eng::Node* o = origin.Get();
  eng::Node* t = target_.Get();
  if (c && o && t) {
    const eng::Vec3 start = o->WorldPosition(), end = t->WorldPosition();
    const eng::Vec3 fromScale = o->local_scale(), toScale = t->local_scale();
    c->SetAsLastSibling();
    UIManager* ui = manager();
    for (float time = 0; time < moveTime;) {
      const float p = time / moveTime;
      c->SetWorldPosition({start.x + (end.x - start.x) * p, start.y + (end.y - start.y) * cureveY(p), start.z});
      c->set_local_scale(Lerp3(fromScale, toScale, p));
      co_await eng::NextFrame{};
      time += ui ? ui->tasks().delta() : 1.0f / 60;
      // The coin may be destroyed during the wait, so its handle is resolved again after each
      // frame.
      c = coin.Get();
      if (!c) break;
    }
    if (c) c->set_local_scale({0, 0, 1});
  }
  // Reached also when a node was missing or the coin vanished midway, so the count always leaves
  // inFlight_ once the flight runs to its end.
  Land(count);
}
