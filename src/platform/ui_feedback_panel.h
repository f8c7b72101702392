#pragma once
// The rating prompt and its two invitations. At a few chosen wins the prompt (feedback) asks for
// one to five stars in place of the win panel; four or five lead to the store invitation
// (feedback1), one to three to the e-mail invitation (feedback2). A choice ends the asking for
// good; every way out ends at the win panel.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/button.h"
#include "engine/handle.h"
#include "engine/image.h"
#include "engine/tween.h"
#include "ui/feedback_prompt.h"
#include "ui/ui_scroll_rect_panel.h"

class DataManager;

// What the prompt's schedule reads beside the stored counters.
struct FeedbackSchedule {
  // The region flag (true: the later schedule); none: true.
  std::function<bool()> isDevelopedRegions;
  // An hour has passed since the first counted launch; none: false.
  std::function<bool()> hourSinceFirstLaunch;
};

// The schedule alone: whether the prompt may show with these counters.
bool FeedbackDue(bool canShow, bool developedRegion, int wins, int launches, bool hourPassed);

class UIFeedbackPanel final : public UIScrollRectPanel, public FeedbackPrompt {
 public:
  static constexpr std::string_view kCommit = "Commit";
  static constexpr int kStars = 5;
  // The star buttons' names: "star0" (one star) to "star4".
  static std::string StarName(int k) { return "star" + std::to_string(k); }

  UIFeedbackPanel(DataManager& data, eng::TweenManager& tweens, FeedbackSchedule schedule);

  UIPanelType Type() const override { return UIPanelType::feedback; }
  bool CanShowFB() override;
  // No stars, the commit button off; the star animation after the opening time.
  void Open() override;
  void OnButtonClick(const std::string& buttonName) override;
  void OnCommitClick();
  void ToEvaluate();
  void ToFeedBack();
  // The star animation; the commit button is enabled at its end.
  void Ani();

  int startCount() const { return startCount_; }
  bool commitEnabled() const;
  // The alpha of star picture k.
  float starAlpha(int k) const;

 protected:
  void OnBound() override;

 private:
  void ShowStars(int count);
  void SetCommit(bool enabled);

  DataManager& data_;
  eng::TweenManager& tweens_;
  FeedbackSchedule schedule_;
  eng::Handle<eng::Button> go_fb_Button;
  std::vector<eng::Handle<eng::Button>> statBtns;
  std::vector<eng::Handle<eng::Image>> statImgs;
  int startCount_ = 0;
  eng::TweenPtr ani_;
  unsigned openGeneration_ = 0;
};

// An invitation: "commit" acts (opens its address), then closes; closing opens the win panel.
class UIFeedBackInvitation : public UIPanel {
 public:
  static constexpr std::string_view commit = "commit";
  void OnButtonClick(const std::string& buttonName) override;
  void Close() override;

 protected:
  virtual void Commit() = 0;
};

// The store invitation: opens the game's own store page.
class UIFeedBack1Panel final : public UIFeedBackInvitation {
 public:
  UIFeedBack1Panel(std::function<bool(const std::string&)> openUrl, std::string storePage);
  UIPanelType Type() const override { return UIPanelType::feedback1; }

 private:
  void Commit() override;
  std::function<bool(const std::string&)> openUrl_;
  std::string storePage_;
};

// The e-mail invitation: opens the mail link to the support address.
class UIFeedBack2Panel final : public UIFeedBackInvitation {
 public:
  static constexpr std::string_view kSubject = "Corvath Support";
  static constexpr std::string_view kBody = "Edit My Suggestion";
  UIFeedBack2Panel(std::function<bool(const std::string&)> openUrl, std::string supportEmail);
  UIPanelType Type() const override { return UIPanelType::feedback2; }

 private:
  void Commit() override;
  std::function<bool(const std::string&)> openUrl_;
  std::string supportEmail_;
};
