#pragma once
// Animated panels: they fade and grow in when opened and fade and shrink out when closed, and
// know the close button.
#include <string>
#include <string_view>

#include "engine/tween.h"
#include "ui/ui_panel_base.h"

class UIPanel : public UIPanelBase {
 public:
  // Open and close animation time in seconds, shared by every panel; set once at start by the
  // game controller from its settings.
  static inline float aniTime = 0.3f;
  // The id of every panel animation, so the ad policy can complete them all at once.
  static constexpr std::string_view aniId = "PanelAni";
  static constexpr std::string_view CloseButton = "CloseButton";

  UIPanel() { buttonClick = true; }

  // Starts at alpha 0 and scale 0.9 and animates both to 1 over aniTime (out-quad); becomes
  // interactable and catches pointer input only when the scale animation completes. A panel
  // that was closed stays non-interactive until then.
  void Open() override;
  // At once non-interactive and deaf to the pointer at alpha 1 and scale 1, then animates to
  // alpha 0 and scale 0.9 over aniTime (out-quad).
  void Close() override;
  // "CloseButton" closes the top panel; any other name goes to the base (logged).
  void OnButtonClick(const std::string& buttonName) override;

 private:
  // Kills this panel's own running animations, so an opening never finishes after a closing.
  void StopAnimation();
  void Animate(float alpha, float scale, bool shownAtEnd);

  eng::TweenPtr fade_, scale_;
};

// The panel a template gets while no panel code is registered for its id: it opens, closes and
// knows the close button.
class UIPlainPanel final : public UIPanel {
 public:
  explicit UIPlainPanel(UIPanelType type) : type_(type) {}
  UIPanelType Type() const override { return type_; }

 private:
  UIPanelType type_;
};
