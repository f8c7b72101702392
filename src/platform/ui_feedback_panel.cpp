/*
 * Runs the star prompt as a cycle of animation and input. Open clears the choice and schedules
 * Ani, which holds the commit button off until its sequence completes; the enabled button is also
 * the sign that stars may be pressed. OnButtonClick stores the choice in startCount_, and
 * OnCommitClick uses it to replay the animation or move to an invitation. The two invitations
 * share their button and closing behaviour and differ in the address they open.
 */
#include "platform/ui_feedback_panel.h"

#include "data/data_manager.h"
#include "engine/log.h"
#include "flow/delay_manager.h"
#include "platform/utility.h"
#include "ui/ui_manager.h"

namespace {

constexpr float kStarPop = 1.2f, kStarPopIn = 0.05f, kStarPopOut = 0.1f;
constexpr float kAllSmall = 0.8f, kAllStep = 0.2f, kAllFade = 0.1f;

bool IsIn(int w, std::initializer_list<int> values) {
  for (int v : values)
    if (v == w) return true;
  return false;
}

}  // namespace

bool FeedbackDue(bool canShow, bool developedRegion, int wins, int launches, bool hourPassed) {
  if (!canShow) return false;
  // The first asking needs neither a second launch nor the hour. The win count must match exactly,
  // so with the later schedule a prompt not due at win 8 waits for win 16, not win 9.
  if (wins == (developedRegion ? 5 : 3)) return true;
  if (launches <= 1 || !hourPassed) return false;
  return developedRegion ? IsIn(wins, {8, 16, 24}) : IsIn(wins, {6, 10, 15});
}

UIFeedbackPanel::UIFeedbackPanel(DataManager& data, eng::TweenManager& tweens, FeedbackSchedule schedule)
    : data_(data), tweens_(tweens), schedule_(std::move(schedule)) {}

void UIFeedbackPanel::OnBound() {
  UIScrollRectPanel::OnBound();
  const auto buttonNamed = [this](std::string_view name) -> eng::Button* {
    const auto found = eng::FindButtons(node(), name);
    return found.empty() ? nullptr : found.front();
  };
  go_fb_Button = buttonNamed(kCommit);
  for (int k = 0; k < kStars; ++k) {
    eng::Button* star = buttonNamed(StarName(k));
    // A missing star or picture still gets an empty entry, so index k stays star k in both lists
    // and the users of a handle just skip it.
    statBtns.emplace_back(star);
    eng::Node* picture = star ? star->node().Find("Star") : nullptr;
    statImgs.emplace_back(picture ? picture->GetComponent<eng::Image>() : nullptr);
    if (!picture) eng::LogError("UIFeedbackPanel: star " + std::to_string(k) + " has no picture \"Star\"");
  }
}

bool UIFeedbackPanel::CanShowFB() {
  // The flag is asked only when the stored switch allows the prompt at all.
  if (!data_.CanShowFB()) return false;
  // Without callbacks the region counts as developed and the hour as not passed, which leaves win
  // 5 as the one win that can bring the prompt.
  const bool developed = schedule_.isDevelopedRegions ? schedule_.isDevelopedRegions() : true;
  const bool hour = schedule_.hourSinceFirstLaunch && schedule_.hourSinceFirstLaunch();
  return FeedbackDue(true, developed, data_.RealWinCount_FB(), data_.LaunchCount_FB(), hour);
}

void UIFeedbackPanel::Open() {
  startCount_ = 0;
  ShowStars(0);
  SetCommit(false);
  if (ani_) ani_->Kill();
  // Each opening takes a new number and the delayed call keeps its own copy. If the panel is
  // opened again before the delay ends, the earlier call finds a different number and does not
  // start a second animation.
  const unsigned generation = ++openGeneration_;
  if (DelayManager* delays = DelayManager::Instance())
    delays->DelayCallBack(
        UIPanel::aniTime,
        [this, generation] {
          if (generation == openGeneration_) Ani();
        },
        DelayDependence{eng::Handle<eng::Trackable>(this)});
  UIScrollRectPanel::Open();
}

void UIFeedbackPanel::SetCommit(bool enabled) {
  if (eng::Button* b = go_fb_Button.Get()) b->set_interactable(enabled);
}

bool UIFeedbackPanel::commitEnabled() const {
  const eng::Button* b = go_fb_Button.Get();
  return b && b->interactable();
}

float UIFeedbackPanel::starAlpha(int k) const {
  const eng::Image* image = k >= 0 && k < static_cast<int>(statImgs.size()) ? statImgs[k].Get() : nullptr;
  return image ? image->color().a : 0;
}

// Lights the first `count` stars and hides the rest through alpha alone. The scale is reset too,
// because a killed animation can leave a star at an in-between size.
void UIFeedbackPanel::ShowStars(int count) {
  for (int k = 0; k < static_cast<int>(statImgs.size()); ++k)
    if (eng::Image* image = statImgs[k].Get()) {
      eng::Color c = eng::Color::White();
      c.a = k < count ? 1.0f : 0.0f;
      image->set_color(c);
      image->node().set_local_scale({1, 1, 1});
    }
}

void UIFeedbackPanel::Ani() {
  SetCommit(false);
  if (ani_) ani_->Kill();
  auto sequence = tweens_.NewSequence();
  std::vector<eng::Node*> stars;
  for (const auto& image : statImgs)
    if (eng::Image* img = image.Get()) stars.push_back(&img->node());
  // First pass: the stars pop one after another, each made visible by a callback at the start of
  // its own pop. The callback holds a handle, so a star destroyed meanwhile is skipped.
  for (eng::Node* star : stars) {
    sequence->AppendCallback([handle = eng::Handle<eng::Node>(star)] {
      if (eng::Node* n = handle.Get())
        if (auto* img = n->GetComponent<eng::Image>()) img->set_color(eng::Color::White());
    });
    sequence->Append(tweens_.Scale(star, {kStarPop, kStarPop, 1}, kStarPopIn));
    sequence->Append(tweens_.Scale(star, {1, 1, 1}, kStarPopOut));
  }
  // The joint pass starts when the last single pop ends: five stars at 0.05 + 0.1 s give 0.75 s.
  // Inserting each star's sequence at that same time makes them shrink, swell, settle and fade
  // together for 0.7 s, so commit comes back after about 1.45 s.
  const float together = static_cast<float>(stars.size()) * (kStarPopIn + kStarPopOut);
  for (eng::Node* star : stars) {
    auto all = tweens_.NewSequence();
    all->Append(tweens_.Scale(star, {kAllSmall, kAllSmall, 1}, kAllStep));
    all->Append(tweens_.Scale(star, {kStarPop, kStarPop, 1}, kAllStep));
    all->Append(tweens_.Scale(star, {1, 1, 1}, kAllStep));
    all->Append(tweens_.Fade(star, 0, kAllFade));
    sequence->Insert(together, all);
  }
  // The stars end faded out, matching a startCount_ of 0, and from here a press on one is
  // accepted.
  sequence->OnComplete([self = eng::Handle<UIFeedbackPanel>(this)] {
    if (UIFeedbackPanel* me = self.Get()) me->SetCommit(true);
  });
  ani_ = sequence;
}

void UIFeedbackPanel::OnButtonClick(const std::string& buttonName) {
  if (buttonName == kCommit) {
    OnCommitClick();
    return;
  }
  for (int k = 0; k < kStars; ++k) {
    if (buttonName != StarName(k)) continue;
    // The stars listen only once the animation has given the commit button back.
    if (!commitEnabled()) return;
    startCount_ = k + 1;
    ShowStars(startCount_);
    return;
  }
  if (buttonName == UIPanel::CloseButton) {
    // Leaving by the close button does not touch the stored switch, so the prompt can come up
    // again at a later scheduled win.
    if (UIManager* ui = manager()) {
      ui->Close();
      ui->Open(UIPanelType::win);
    }
    return;
  }
}

void UIFeedbackPanel::OnCommitClick() {
  // Committing without a choice replays the animation, which also locks the stars again. "star3"
  // stores 4 and leads to the store invitation, "star2" stores 3 and leads to the e-mail one.
  if (startCount_ == 0) {
    Ani();
  } else if (startCount_ > 3) {
    ToEvaluate();
  } else {
    ToFeedBack();
  }
}

void UIFeedbackPanel::ToEvaluate() {
  // The switch is stored before the panels change, so the asking ends here whether or not the
  // invitation is then accepted.
  data_.SetCanShowFB(false);
  if (UIManager* ui = manager()) {
    ui->Close();
    ui->Open(UIPanelType::feedback1);
  }
}

void UIFeedbackPanel::ToFeedBack() {
  data_.SetCanShowFB(false);
  if (UIManager* ui = manager()) {
    ui->Close();
    ui->Open(UIPanelType::feedback2);
  }
}

// --- the invitations ---

void UIFeedBackInvitation::OnButtonClick(const std::string& buttonName) {
  if (buttonName == commit) {
    Commit();
    if (UIManager* ui = manager()) ui->Close();
    return;
  }
  UIPanel::OnButtonClick(buttonName);
}

void UIFeedBackInvitation::Close() {
  UIPanel::Close();
  // The win panel opens after the base class has closed this one, so dismissing an invitation also
  // leads on to it.
  if (UIManager* ui = manager()) ui->Open(UIPanelType::win);
}

UIFeedBack1Panel::UIFeedBack1Panel(std::function<bool(const std::string&)> openUrl, std::string storePage)
    : openUrl_(std::move(openUrl)), storePage_(std::move(storePage)) {}

void UIFeedBack1Panel::Commit() {
  if (storePage_.empty()) {
    eng::LogError("UIFeedBack1Panel: no store page is set; nothing opened");
    return;
  }
  if (openUrl_) openUrl_(storePage_);
}

UIFeedBack2Panel::UIFeedBack2Panel(std::function<bool(const std::string&)> openUrl, std::string supportEmail)
    : openUrl_(std::move(openUrl)), supportEmail_(std::move(supportEmail)) {}

void UIFeedBack2Panel::Commit() {
  const std::string link = MailToLink(supportEmail_, kSubject, kBody);
  // An empty link opens nothing, yet the invitation still closes, since OnButtonClick does not
  // wait for a result.
  if (!link.empty() && openUrl_) openUrl_(link);
}
