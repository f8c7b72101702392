/*
 * Builds the wand button from a template and decides from the play state and two counters whether
 * it is in view. Create adds the component and calls Bind, which finds the parts and takes a first
 * snapshot of those values. Update compares snapshots and calls Show only when one differs. The
 * tip uses a single task slot, tipsCor_, first for the delay and then for the wait for a press, so
 * hiding the tip cancels whichever is running.
 */
#include "ui/ui_magic_button.h"

#include "data/data_manager.h"
#include "engine/button.h"
#include "engine/canvas_group.h"
#include "engine/log.h"
#include "engine/text.h"

namespace {

constexpr float kTipDelay = 1;

}  // namespace

UIMagicButton* UIMagicButton::Create(eng::Node& parent, const eng::Template* pfb, DataManager& data,
                                     eng::TaskRunner& tasks, MagicButtonHooks hooks,
                                     const std::function<void(eng::Node&)>& bind) {
  if (!pfb) {
    eng::LogError("UIMagicButton: no template; the table has no magic button");
    return nullptr;
  }
  eng::Node* root = eng::Instantiate(*pfb, parent);
  if (bind) bind(*root);
  auto* button = root->AddComponent<UIMagicButton>(data, tasks, std::move(hooks));
  button->Bind();
  return button;
}

UIMagicButton::UIMagicButton(DataManager& data, eng::TaskRunner& tasks, MagicButtonHooks hooks)
    : data_(data), tasks_(tasks), hooks_(std::move(hooks)) {}

void UIMagicButton::Bind() {
  eng::Node& root = node();
  cg_ = root.GetComponent<eng::CanvasGroup>();
  if (!cg_) cg_ = root.AddComponent<eng::CanvasGroup>();
  if (eng::Node* tips = root.Find(kTips)) {
    tipsCg_ = tips->GetComponent<eng::CanvasGroup>();
    if (!tipsCg_) tipsCg_ = tips->AddComponent<eng::CanvasGroup>();
    tipsCg_->set_alpha(0);
    tipsCg_->set_blocks_raycasts(false);
  }
  if (eng::Node* count = root.Find(kCount)) magicCount_ = count->GetComponent<eng::Text>();
  eng::Node* press = root.Find(kButton);
  eng::Button* button = press ? press->GetComponent<eng::Button>() : nullptr;
  if (!button || !magicCount_) {
    eng::LogError("UIMagicButton: the template lacks \"MagicButton\" or \"Count\"");
  } else {
    button->OnClick().Add([self = eng::Handle<UIMagicButton>(this)] {
      if (UIMagicButton* b = self.Get()) b->OnClick();
    });
  }
  SetMagicCount(data_.MagicCount());
  // Taken before the first Show, so that the first Update finds no difference unless something
  // really changed.
  rule_ = RuleNow();
  Show(false);
}

void UIMagicButton::OnClick() {
  HideTips();
  if (hooks_.onClick) hooks_.onClick();
}

void UIMagicButton::SetMagicCount(int count) {
  if (eng::Text* t = magicCount_.Get()) t->set_text(count <= 0 ? "+" : std::to_string(count));
}

void UIMagicButton::SetVisible(bool on) {
  eng::CanvasGroup* cg = cg_.Get();
  if (!cg) return;
  cg->set_alpha(on ? 1 : 0);
  cg->set_interactable(on);
  cg->set_blocks_raycasts(on);
  // A hidden button also drops a tip that is still waiting for its delay.
  if (!on) HideTips();
}

void UIMagicButton::Show(bool force) {
  if (force) {
    if (data_.IsFirstShowDesktopMagic()) {
      // A second forced show restarts the delay; without the stop, two tasks would share one slot
      // and the older could no longer be cancelled.
      if (tipsCor_) tasks_.Stop(tipsCor_);
      tipsCor_ = tasks_.Start(&node(), TipsAfter(kTipDelay));
    }
    data_.SetDMMSC(0);
    data_.SetDSCBCM(0);
    // The snapshot must follow the resets. Otherwise the next Update would take the zeroed
    // counters for a change and call Show(false), which hides the button again when no game is in
    // play.
    rule_ = RuleNow();
    SetVisible(true);
    return;
  }
  const bool playing = hooks_.playing && hooks_.playing();
  // Both limits are inclusive: 7 new games and 1 offer still show the button, while 8 games or 2
  // offers hide it.
  SetVisible(playing && data_.DMMSC() <= kMostNewGames && data_.DSCBCM() <= kMostNoMoveOffers);
}

UIMagicButton::ShowRule UIMagicButton::RuleNow() const {
  return {hooks_.playing && hooks_.playing(), data_.DMMSC(), data_.DSCBCM()};
}

void UIMagicButton::Update(float) {
  // Cheap reads of values held in memory; the button changes only when one of them did.
  const ShowRule now = RuleNow();
  if (now == rule_) return;
  rule_ = now;
  Show(false);
}

eng::Task UIMagicButton::TipsAfter(float seconds) {
  co_await eng::Seconds(seconds);
  // Emptied before ShowTips, which starts the wait for a press only when the slot is free.
  tipsCor_ = 0;
  ShowTips();
}

void UIMagicButton::ShowTips() {
  if (eng::CanvasGroup* tips = tipsCg_.Get()) tips->set_alpha(1);
  if (!tipsCor_) tipsCor_ = tasks_.Start(&node(), HideTipsOnPress());
}

eng::Task UIMagicButton::HideTipsOnPress() {
  // The press that showed the tip is over by the next frame. The tip goes by itself too after a
  // while, so that a table left alone can sleep.
  co_await eng::NextFrame();
  float shown = 0;
  // Without a pointer hook only the time limit ends the wait.
  while (shown < kTipTime && !(hooks_.pointerWentDown && hooks_.pointerWentDown())) {
    co_await eng::NextFrame();
    shown += tasks_.delta();
  }
  // Cleared first so that HideTips does not stop the very task that is calling it.
  tipsCor_ = 0;
  HideTips();
}

void UIMagicButton::HideTips() {
  if (tipsCor_) {
    tasks_.Stop(tipsCor_);
    tipsCor_ = 0;
  }
  if (eng::CanvasGroup* tips = tipsCg_.Get()) tips->set_alpha(0);
}

bool UIMagicButton::shown() const {
  const eng::CanvasGroup* cg = cg_.Get();
  return cg && cg->alpha() > 0;
}

bool UIMagicButton::tipShown() const {
  const eng::CanvasGroup* tips = tipsCg_.Get();
  return tips && tips->alpha() > 0;
}

std::string UIMagicButton::countText() const {
  const eng::Text* t = magicCount_.Get();
  return t ? t->text() : std::string();
}
