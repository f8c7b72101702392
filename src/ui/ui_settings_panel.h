#pragma once
// The settings panel: nine switches (the difficulty as three exclusive choices, sound, the
// orientation lock, tap-to-move, the win animation, automatic hints, left-hand mode), each
// writing its preference at once and applying it where it takes effect at once, and buttons to
// the statistics, the rules and the privacy policy. It keeps one content for portrait and one
// for landscape; both carry every switch, and a change on one shows on the other too.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/handle.h"
#include "engine/toggle.h"
#include "layout/adaptive_layout.h"
#include "ui/panel_hooks.h"
#include "ui/ui_scroll_rect_panel.h"

class DataManager;

class UISettingsPanel final : public UIScrollRectPanel {
 public:
  static constexpr std::string_view tipKey = "游戏难度设置将在下次开始新游戏时生效";

  // `data`, `layout` and what the hooks reach must outlive the panel (or stay safe to call).
  UISettingsPanel(DataManager& data, AdaptiveLayout& layout, PanelHooks hooks, std::string privacyPolicyUrl);

  UIPanelType Type() const override { return UIPanelType::settings; }
  // Routes every switch, follows the layout and sets the switches from the stored preferences
  // while the panel is not interactable, so nothing is announced.
  void Init() override;
  // "statistics", "rule", "privacyPolicy"; the rest as a panel ("CloseButton" closes).
  void OnButtonClick(const std::string& buttonName) override;
  // A switch changed, by its object name; an unknown name logs "toggleName erro :".
  void OnToggleChange(const std::string& toggleName, bool b);
  // Sets every switch of that name (notifying, as a player's change would).
  void ToggleChange(const std::string& name, bool b);
  // Landscape ids show the landscape content, portrait ids the portrait one.
  void OnLayoutChange(int i, float s);

  // The first switch of that name, or null.
  eng::Toggle* Switch(std::string_view name) const;

 private:
  void Mirror(const std::string& name, bool b);
  void SetDifficulty(int difficulty);
  void ApplyOrientationLock(bool b);

  DataManager& data_;
  AdaptiveLayout& layout_;
  PanelHooks hooks_;
  std::string privacyPolicyUrl_;
  std::map<std::string, std::vector<eng::Handle<eng::Toggle>>, std::less<>> toggleDic_;
};
