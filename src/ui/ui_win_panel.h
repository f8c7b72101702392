#pragma once
// The panel that closes a won game: its time, moves and final score, the best score of the
// difficulty before it, a flourish for a new record, and the coin award. Continue (also the back
// key, Enter and Space) flies the award into the coin strip; every few wins a video button pays
// ten times the award. Closing it leads to the new-game panel.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/handle.h"
#include "engine/task.h"
#include "engine/text.h"
#include "engine/tween.h"
#include "ui/ui_panel.h"

namespace eng {
class Input;
class Selectable;
}  // namespace eng

class DataManager;
class RewardVideo;
class UICoinCount;

// The two interstitial chances of the win panel, from the ad layer.
class WinPanelAds {
 public:
  virtual ~WinPanelAds() = default;
  // The continue path's payout is over.
  virtual void ShowItWinClose() = 0;
  // The panel closed without its video button pressed.
  virtual void ShowItADNotCN() = 0;
};

class NullWinPanelAds final : public WinPanelAds {
 public:
  void ShowItWinClose() override { Say(); }
  void ShowItADNotCN() override { Say(); }

 private:
  static void Say();
};

// The finished game as the panel shows it.
struct WinFigures {
  float times = 0;
  int moves = 0;
  int scores = 0;
};

struct WinPanelServices {
  DataManager* data = nullptr;
  RewardVideo* video = nullptr;
  WinPanelAds* ads = nullptr;
  // The pointer whose press hides the tips bubble.
  const eng::Input* input = nullptr;
  std::function<WinFigures()> figures;
};

class UIWinPanel final : public UIPanel {
 public:
  static constexpr std::string_view kContinue = "continue";
  static constexpr std::string_view kVideo = "video";
  static constexpr std::string_view tipsBtnName = "TipsButton";
  static constexpr int AwardCoins[3] = {10, 20, 40};
  static constexpr int kVideoMultiple = 10;

  explicit UIWinPanel(WinPanelServices services);

  UIPanelType Type() const override { return UIPanelType::win; }
  void Init() override;
  void Open() override;
  void Close() override;
  void OnButtonClick(const std::string& buttonName) override;
  // Continue: pays the award once and closes 0.2 s after the coins landed.
  void OnComClick();
  void OnVideoClick();
  // Counts the stored counter down; true when it is used up and a video is ready. Once a showing.
  bool CanShowVideoButton();
  void ShowTips();
  void HideTips();

  // "2:05" for 125 seconds; the minutes are not wrapped.
  static std::string TimeText(float seconds);
  // The award of a difficulty (0, 1, 2); the one-suit award for another value.
  static int Award(int difficulty);

  // The best score of the difficulty before this win; set by the win flow.
  int hightScore = 0;
  bool IsVideoClick = false;
  // Seconds of one letter's jump in the new-record flourish.
  float wordJumpDuration = 0.12f;

  // What the panel shows, for the scripted mode.
  bool videoShown() const;
  bool newRecordShown() const;
  bool tipsShown() const;
  std::string timeText() const;
  int award() const;
  bool continueInteractable() const;

 protected:
  void OnBound() override;

 private:
  void ShowAni();
  void HideAni();
  void SetButtons(bool interactable);
  void Pay(int coins, bool multiple, bool thenInterstitial);
  eng::Task VideoWait();
  eng::Task TipsWatch();
  static void SetText(const eng::Handle<eng::Text>& text, const std::string& value);
  int Difficulty() const;

  WinPanelServices services_;
  eng::Handle<eng::Text> timeText_, moveText_, socreText_, hightScoreText_, rawadCountText_;
  eng::Handle<eng::Node> go_newRecord_, PointLight_, AdtiveLight_, X10Logo_, closeButton_, videoButton_, CoinOrigin_;
  eng::Handle<eng::Node> buttonLight_[2];
  eng::Handle<eng::CanvasGroup> tipsCg_;
  std::vector<eng::Handle<eng::Node>> newRecordTfs_;
  std::vector<eng::Vec3> origin_;
  std::vector<eng::TweenPtr> tweeners_;
  eng::Handle<UICoinCount> uiCoinCount_;
  bool isVideoOver = false;
  bool isFinish = false;
  eng::TaskId tipsCor_ = 0;
  eng::TaskId videoCor_ = 0;
};
