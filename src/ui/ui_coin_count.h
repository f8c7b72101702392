#pragma once
// The coin strip: the player's coins at the screen's edge, slid in while any panel that deals in
// coins holds it open (the win panel, the reward panel, the shop, the theme panel), with the
// flights of coins that add to the balance and a "+" button that offers a video for coins while
// the theme panel is on top. Shown by its holders through Open and Close, never pushed on the
// panel stack.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/handle.h"
#include "engine/task.h"
#include "engine/text.h"
#include "ui/ui_panel_base.h"

class RewardVideo;

// How the strip reaches the balance and the video: the controller's counter and the ad layer.
struct CoinStripServices {
  std::function<int()> coins;
  std::function<void(int)> setCoins;
  RewardVideo* video = nullptr;
};

class UICoinCount final : public UIPanelBase {
 public:
  static constexpr std::string_view kAdd = "add";
  static constexpr float kClosedX = 320;
  static constexpr int kVideoCoins = 60;
  // Seconds one coin flies, and between two coins of a spread award.
  float moveTime = 0.5f;
  float intervalTime = 0.1f;

  explicit UICoinCount(CoinStripServices services);

  UIPanelType Type() const override { return UIPanelType::coincount; }
  // Counted: the first holder slides the strip in, the last one out.
  void Open() override;
  void Close() override;
  void OnButtonClick(const std::string& buttonName) override;

  void UpdateText(int count);
  // Flies `count` coins from `origin` to the strip's coin, adding them as they land: as one coin,
  // or spread over every coin image one after another. Answers the seconds the flights take.
  float CoinAni(eng::Node& origin, int count, bool Multiple);
  // Shows the "+" button when it is hidden, the theme panel is on top and a video is ready.
  void CheakVideo();
  void HideAdd();

  int references() const { return references_; }
  // The strip's slide offset: 0 fully in, kClosedX fully out.
  float x() const;
  const std::string& text() const;
  bool addShown() const;
  // The curve of a flight's height over its progress.
  static float cureveY(float p);

 protected:
  void OnBound() override;

 private:
  eng::Task Slide();
  eng::Task Flight(eng::Handle<eng::Node> coin, eng::Handle<eng::Node> origin, int count, float delay);
  eng::Task WatchVideo();
  void SetX(float x);
  void Grant(int count);
  void Land(int count);
  bool Opening() const;

  CoinStripServices services_;
  eng::Handle<eng::Node> root_, target_;
  std::vector<eng::Handle<eng::Node>> coins_;
  eng::Handle<eng::Text> text_;
  eng::Handle<eng::CanvasGroup> addCG_;
  int references_ = 0;
  int inFlight_ = 0;
  eng::TaskId moveCor_ = 0;
  eng::TaskId videoCor_ = 0;
};
