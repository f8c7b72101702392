#pragma once
// The reward panel: the coins a watched video earned, collected with one button that flies them
// into the coin strip. Opens above the current panel.
#include <string>
#include <string_view>

#include "engine/handle.h"
#include "engine/text.h"
#include "engine/tween.h"
#include "ui/ui_panel.h"

class UICoinCount;

class UIGetCoinPanel final : public UIPanel {
 public:
  static constexpr std::string_view kButton = "GetButton";

  UIPanelType Type() const override { return UIPanelType::getcoin; }
  // Looks the coin strip up.
  void Init() override;
  void Open() override;
  void Close() override;
  void OnButtonClick(const std::string& buttonName) override;
  // The collect button, also the back key: flies the coins and closes 0.2 s after they landed.
  // Ignored while a collection runs.
  void OnClick();

  // Coins to award; set before opening.
  int Count = 0;

 protected:
  void OnBound() override;

 private:
  eng::Handle<eng::Node> button_, coinOrigin_, lightTr_;
  eng::Handle<eng::Text> coinCountText_;
  eng::Handle<UICoinCount> uiCoinCount_;
  eng::TweenPtr tween_;
  bool collecting_ = false;
};
