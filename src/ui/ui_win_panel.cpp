/*
 * Shows the figures of a won game, pays its coin award and leads on to the next game. Open fills
 * the texts and ShowAni starts the looping tweens and decides whether the video button is offered.
 * A press switches both buttons off and reaches Pay, directly for continue or through the
 * VideoWait task for the video, whose callbacks do no more than set flags for that task. Pay
 * closes the panel once the coins have had their time, and Close stops the animations and opens
 * the new-game panel unless the win panel is still on the stack.
 */
#include "ui/ui_win_panel.h"

#include <cmath>

#include "data/data_manager.h"
#include "engine/canvas_group.h"
#include "engine/image.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "engine/pointer.h"
#include "engine/scroll_view.h"
#include "engine/selectable.h"
#include "platform/reward_video.h"
#include "ui/ui_coin_count.h"
#include "ui/ui_manager.h"

namespace {

// Seconds: the delay of the first tips, the rest between the coins' flight and closing, the pause
// between the video's end and its payout, and one full turn of the light.
constexpr float kTipsAfter = 1.0f;
constexpr float kCloseAfter = 0.2f;
constexpr float kBadgeWait = 0.5f;
constexpr float kLightTurn = 8.0f;
// Half the distance between the two buttons' centres, which stand at -193.5 and 193.5 when both
// are shown.
constexpr float kButtonX = 193.5f;

// Null for a missing node as for one without the component, so a template without the button reads
// as not interactable.
eng::Selectable* SelectableOf(const eng::Handle<eng::Node>& n) {
  eng::Node* node = n.Get();
  return node ? node->GetComponent<eng::Selectable>() : nullptr;
}

void Show(const eng::Handle<eng::Node>& n, bool on) {
  if (eng::Node* node = n.Get()) node->SetActive(on);
}

}  // namespace

void NullWinPanelAds::Say() {
  eng::LogOnce(eng::LogLevel::Debug, "ui.no-win-ads", "ads: no interstitials after the win panel here");
}

UIWinPanel::UIWinPanel(WinPanelServices services) : services_(std::move(services)) {}

// Looks the parts up by name. A missing text is logged and leaves an empty handle, which SetText
// later skips.
void UIWinPanel::OnBound() {
  UIPanel::OnBound();
  const auto text = [&](const char* name) -> eng::Handle<eng::Text> {
    eng::Node* n = node().Find(name);
    if (!n || !n->GetComponent<eng::Text>()) eng::LogError(std::string("UIWinPanel: the template has no text \"") + name + "\"");
    return n ? n->GetComponent<eng::Text>() : nullptr;
  };
  timeText_ = text("TimeValue");
  moveText_ = text("MoveValue");
  socreText_ = text("ScoreValue");
  hightScoreText_ = text("BestValue");
  rawadCountText_ = text("AwardValue");
  go_newRecord_ = node().Find("NewRecord");
  PointLight_ = node().Find("PointLight");
  // The rays turn inside the panel's rectangle only.
  if (eng::Node* clip = node().Find("RaysClip"); clip && !clip->GetComponent<eng::RectMask>())
    clip->AddComponent<eng::RectMask>();
  AdtiveLight_ = node().Find("AdtiveLight");
  X10Logo_ = node().Find("X10Logo");
  closeButton_ = node().Find(std::string(kContinue));
  videoButton_ = node().Find(std::string(kVideo));
  CoinOrigin_ = node().Find("CoinOrigin");
  buttonLight_[0] = node().Find("ContinueGlow");
  buttonLight_[1] = node().Find("VideoGlow");
  // The bubble is hidden by alpha, not by deactivating its node, and lets the pointer through to
  // what lies beneath it.
  if (eng::Node* tips = node().Find("Tips")) {
    auto* group = tips->GetComponent<eng::CanvasGroup>();
    tipsCg_ = group ? group : tips->AddComponent<eng::CanvasGroup>();
    tipsCg_->set_alpha(0);
    tipsCg_->set_blocks_raycasts(false);
  }
  // The letters are taken in child order, which is also the order in which they jump.
  if (eng::Node* word = go_newRecord_.Get())
    if (eng::Node* letters = word->Find("Letters"))
      for (size_t i = 0; i < letters->ChildCount(); ++i) newRecordTfs_.emplace_back(letters->Child(i));
}

void UIWinPanel::Init() {
  // The rest positions are kept before any flourish moves the letters. A lost letter still gets an
  // entry, so that `origin_` and `newRecordTfs_` share their indices.
  for (const auto& letter : newRecordTfs_)
    origin_.push_back(letter.Get() ? letter->local_position() : eng::Vec3{});
  if (UIManager* ui = manager()) uiCoinCount_ = ui->GetPanel<UICoinCount>(UIPanelType::coincount);
}

int UIWinPanel::Difficulty() const { return services_.data ? services_.data->GameDifficult() : 0; }

int UIWinPanel::Award(int difficulty) { return difficulty >= 0 && difficulty < 3 ? AwardCoins[difficulty] : AwardCoins[0]; }

int UIWinPanel::award() const { return Award(Difficulty()); }

// The fraction is cut, not rounded: 125.9 gives 125 whole seconds, 2 minutes and a rest of 5, so
// "2:05". Zero and negative times give "0:00", and 3725 gives "62:05".
std::string UIWinPanel::TimeText(float seconds) {
  const long long whole = seconds > 0 ? static_cast<long long>(seconds) : 0;
  const long long rest = whole % 60;
  return std::to_string(whole / 60) + ":" + (rest < 10 ? "0" : "") + std::to_string(rest);
}

void UIWinPanel::SetText(const eng::Handle<eng::Text>& text, const std::string& value) {
  if (eng::Text* t = text.Get()) t->set_text(value);
}

std::string UIWinPanel::timeText() const {
  const eng::Text* t = timeText_.Get();
  return t ? t->text() : std::string();
}

void UIWinPanel::Open() {
  const WinFigures figures = services_.figures ? services_.figures() : WinFigures{};
  SetText(timeText_, TimeText(figures.times));
  SetText(moveText_, std::to_string(figures.moves));
  SetText(socreText_, std::to_string(figures.scores));
  SetText(hightScoreText_, std::to_string(hightScore));
  SetText(rawadCountText_, std::to_string(award()));
  ShowAni();
  // `hightScore` must still hold the best from before this win; a score that only equals it is no
  // new record.
  Show(go_newRecord_, hightScore < figures.scores);
  if (UICoinCount* strip = uiCoinCount_.Get()) strip->Open();
  UIPanel::Open();
  if (services_.data && services_.data->IsFirstOpenWinPanel())
    if (UIManager* ui = manager()) {
      // The tips wait a second and are dropped if a button was pressed meanwhile, as that switches
      // continue off. The handle covers a panel destroyed before the delay is over.
      auto later = ui->tweens().NewSequence();
      later->AppendInterval(kTipsAfter);
      later->SetLink(&node());
      later->OnComplete([self = eng::Handle<UIWinPanel>(this)] {
        UIWinPanel* panel = self.Get();
        if (panel && panel->continueInteractable()) panel->ShowTips();
      });
    }
}

void UIWinPanel::ShowAni() {
  UIManager* ui = manager();
  if (!ui) return;
  eng::TweenManager& tweens = ui->tweens();
  Show(X10Logo_, false);
  // A whole turn ends at the angle it began with, so the linear loop restarts without a visible
  // jump.
  if (eng::Node* light = PointLight_.Get()) {
    light->set_local_euler({0, 0, 0});
    auto turn = tweens.Rotate(light, {0, 0, -360}, kLightTurn, false);
    turn->SetEase(eng::Ease::Linear).SetLoops(-1, eng::LoopType::Restart);
    tweeners_.push_back(turn);
  }
  // The flourish: each letter jumps in turn and the light sweeps across, then a pause.
  auto flourish = tweens.NewSequence();
  // Letter i starts i jump times in, just as the one before it reaches its top. At 0.12 s, letter
  // 2 starts at 0.24 s, is up at 0.36 s and back at 0.48 s.
  for (size_t i = 0; i < newRecordTfs_.size() && i < origin_.size(); ++i) {
    eng::Node* letter = newRecordTfs_[i].Get();
    if (!letter) continue;
    auto jump = tweens.NewSequence();
    jump->Append(tweens.Move(letter, origin_[i] + eng::Vec3{0, 20, 0}, wordJumpDuration));
    jump->Append(tweens.Move(letter, origin_[i], wordJumpDuration));
    flourish->Insert(wordJumpDuration * static_cast<float>(i), jump);
  }
  // The sweep starts together with the first letter and takes 12 jump times, 1.44 s at 0.12 s; the
  // pause appended below takes 24, or 2.88 s.
  if (eng::Node* sweep = AdtiveLight_.Get()) {
    const eng::Vec3 p = sweep->local_position();
    sweep->set_local_position({-540, p.y, p.z});
    auto across = tweens.Move(sweep, {540, p.y, p.z}, wordJumpDuration * 12);
    across->SetEase(eng::Ease::Linear);
    flourish->Insert(0, across);
  }
  flourish->AppendInterval(wordJumpDuration * 24);
  flourish->SetLoops(-1, eng::LoopType::Restart);
  flourish->SetLink(&node());
  tweeners_.push_back(flourish);

  // The call counts the stored counter down, so its answer is kept here and not asked for again
  // within a showing.
  const bool offered = CanShowVideoButton();
  // Continue moves left to make room for the video button, or stands in the centre when it is
  // alone.
  if (eng::Node* cont = closeButton_.Get()) {
    const eng::Vec3 p = cont->local_position();
    cont->set_local_position({offered ? -kButtonX : 0, p.y, p.z});
    if (eng::Node* video = videoButton_.Get()) video->set_local_position({kButtonX, p.y, p.z});
  }
  Show(videoButton_, offered);
  Show(buttonLight_[0], !offered);
  Show(buttonLight_[1], offered);
  // One glow pulses, that of the video button if it is offered. Its colour is set back first
  // because a pulse killed earlier may have left it partly faded.
  if (eng::Node* glow = buttonLight_[offered ? 1 : 0].Get()) {
    if (auto* image = glow->GetComponent<eng::Image>()) image->set_color(eng::Color::White());
    auto pulse = tweens.Fade(glow, 0, 1);
    pulse->SetLoops(-1, eng::LoopType::Yoyo);
    tweeners_.push_back(pulse);
  }
  SetButtons(true);
  // These flags belong to one showing. An `isVideoOver` left true would end the next VideoWait
  // loop at once, before its video had run.
  IsVideoClick = false;
  isVideoOver = false;
  isFinish = false;
  // The nodes were deactivated by the last HideAni, so each is activated before its burst plays.
  node().ForEach([](eng::Node& n) {
    if (auto* burst = n.GetComponent<eng::ParticleBurst>()) {
      n.SetActive(true);
      burst->Play();
    }
  });
}

void UIWinPanel::HideAni() {
  node().ForEach([](eng::Node& n) {
    if (auto* burst = n.GetComponent<eng::ParticleBurst>()) {
      burst->Clear();
      n.SetActive(false);
    }
  });
  // The endless loops don't finish by themselves. They are killed before the letters are put back,
  // or the flourish could move them again.
  for (auto& tween : tweeners_)
    if (tween) tween->Kill();
  tweeners_.clear();
  for (size_t i = 0; i < newRecordTfs_.size() && i < origin_.size(); ++i)
    if (eng::Node* letter = newRecordTfs_[i].Get()) letter->set_local_position(origin_[i]);
}

// A stored 3 goes to 2, 1 and 0, so the third showing can offer the video. If none is loaded then,
// the test for zero or less lets a later showing offer it.
bool UIWinPanel::CanShowVideoButton() {
  if (!services_.data) return false;
  DataManager& data = *services_.data;
  const int left = data.VideoNeedWinCount() - 1;
  data.SetVideoNeedWinCount(left);
  return left <= 0 && services_.video && services_.video->IsRewardLoaded();
}

bool UIWinPanel::videoShown() const {
  const eng::Node* video = videoButton_.Get();
  return video && video->active_self();
}

bool UIWinPanel::newRecordShown() const {
  const eng::Node* word = go_newRecord_.Get();
  return word && word->active_self();
}

bool UIWinPanel::tipsShown() const {
  const eng::CanvasGroup* tips = tipsCg_.Get();
  return tips && tips->alpha() > 0;
}

bool UIWinPanel::continueInteractable() const {
  const eng::Selectable* s = SelectableOf(closeButton_);
  return s && s->interactable();
}

// Both buttons switch together, which is why continue's state can stand for the two in the click
// handlers.
void UIWinPanel::SetButtons(bool interactable) {
  if (auto* s = SelectableOf(closeButton_)) s->set_interactable(interactable);
  if (auto* s = SelectableOf(videoButton_)) s->set_interactable(interactable);
}

void UIWinPanel::Close() {
  UIManager* ui = manager();
  // The counter is updated only for a showing that offered the video, and is told whether the wait
  // for it had ended.
  if (videoShown() && services_.data) services_.data->UpdateVideoNeedWinCount(isVideoOver);
  HideAni();
  HideTips();
  if (UICoinCount* strip = uiCoinCount_.Get()) strip->Close();
  UIPanel::Close();
  // Closed because a panel opened above it: it is still on the stack and opens again later.
  if (!ui) return;
  for (UIPanelType open : ui->OpenPanels())
    if (open == UIPanelType::win) return;
  // Pressing the video button rules this interstitial out, whether or not the video was watched to
  // its end.
  if (!IsVideoClick && services_.ads) services_.ads->ShowItADNotCN();
  ui->Open(UIPanelType::newgame);
}

void UIWinPanel::OnButtonClick(const std::string& buttonName) {
  if (buttonName == kContinue) {
    OnComClick();
  } else if (buttonName == kVideo) {
    OnVideoClick();
  } else if (buttonName == tipsBtnName) {
    ShowTips();
  } else {
    UIPanel::OnButtonClick(buttonName);
  }
}

void UIWinPanel::OnComClick() {
  HideTips();
  // Pay runs after the buttons go off, so a second press while the coins fly stops here and the
  // award is paid once.
  if (!continueInteractable()) return;
  Show(buttonLight_[0], false);
  Show(buttonLight_[1], false);
  SetButtons(false);
  Pay(award(), false, true);
}

// CoinAni's return value is the time to wait for the coins: 1.5 would close the panel after 1.7 s.
// Without a strip or an origin it stays 0 and the panel closes after 0.2 s.
void UIWinPanel::Pay(int coins, bool multiple, bool thenInterstitial) {
  UIManager* ui = manager();
  UICoinCount* strip = uiCoinCount_.Get();
  eng::Node* origin = CoinOrigin_.Get();
  float d = 0;
  if (strip && origin) {
    d = strip->CoinAni(*origin, coins, multiple);
  } else {
    eng::LogError("UIWinPanel: no coin strip; the award is lost");
  }
  if (!ui) return;
  auto later = ui->tweens().NewSequence();
  later->AppendInterval(d + kCloseAfter);
  // The callback holds the manager by handle and the ads by plain pointer, so `services_.ads` must
  // outlive the delay. It needs nothing from the panel itself.
  later->OnComplete([ui = eng::Handle<UIManager>(ui), ads = services_.ads, thenInterstitial] {
    UIManager* manager = ui.Get();
    if (!manager) return;
    // Another panel may have come on top during the flight; it must not be closed in place of this
    // one.
    if (manager->GetTop() == UIPanelType::win) manager->Close();
    if (thenInterstitial && ads) ads->ShowItWinClose();
  });
}

void UIWinPanel::OnVideoClick() {
  if (!continueInteractable()) return;
  IsVideoClick = true;
  Show(buttonLight_[0], false);
  Show(buttonLight_[1], false);
  SetButtons(false);
  // The callbacks may arrive after the panel is gone, so they go through a handle.
  const eng::Handle<UIWinPanel> self(this);
  if (services_.video) {
    services_.video->ShowRewardVideo(
        [self] {
          if (UIWinPanel* panel = self.Get()) panel->isFinish = true;
        },
        [self] {
          if (UIWinPanel* panel = self.Get()) panel->isVideoOver = true;
        });
  } else {
    // With no video service the wait ends immediately and `isFinish` stays false, which pays the
    // plain award.
    isVideoOver = true;
  }
  if (UIManager* ui = manager()) videoCor_ = ui->tasks().Start(&node(), VideoWait());
}

// `isFinish` is read again after the pause, so a completion reported within that half second still
// counts. With an award of 20, a finished video pays 200 and no interstitial follows; an
// unfinished one pays 20 as continue does.
eng::Task UIWinPanel::VideoWait() {
  while (!isVideoOver) co_await eng::NextFrame{};
  if (isFinish) Show(X10Logo_, true);
  co_await eng::Seconds(kBadgeWait);
  if (isFinish) {
    Pay(award() * kVideoMultiple, true, false);
  } else {
    Pay(award(), false, true);
  }
  videoCor_ = 0;
}

void UIWinPanel::ShowTips() {
  if (eng::CanvasGroup* tips = tipsCg_.Get()) tips->set_alpha(1);
  UIManager* ui = manager();
  // One watch is enough: while it runs, another call just makes the bubble visible again.
  if (!ui || (tipsCor_ && ui->tasks().Running(tipsCor_))) return;
  tipsCor_ = ui->tasks().Start(&node(), TipsWatch());
}

// Without an input the loop has no end of its own, and the bubble stays until HideTips stops the
// task.
eng::Task UIWinPanel::TipsWatch() {
  // Counted presses: a press and release between two frames hides the bubble too.
  const unsigned long long presses = services_.input ? services_.input->PressCount() : 0;
  while (!services_.input || services_.input->PressCount() == presses) co_await eng::NextFrame{};
  tipsCor_ = 0;
  if (eng::CanvasGroup* tips = tipsCg_.Get()) tips->set_alpha(0);
}

// A stopped TipsWatch never reaches its own last lines, so the id and the alpha are reset here.
void UIWinPanel::HideTips() {
  if (UIManager* ui = manager(); ui && tipsCor_) ui->tasks().Stop(tipsCor_);
  tipsCor_ = 0;
  if (eng::CanvasGroup* tips = tipsCg_.Get()) tips->set_alpha(0);
}
