/*
 * Keeps the switches, the stored preferences and the running game in step. Init collects the
 * toggles by object name, listens to them and then replays the stored preferences through them.
 * From then on every change takes one path: OnToggleChange copies it to the toggles of the same
 * name, stores it and calls the hooks that apply it. Init relies on Bind having left the panel
 * non-interactable, which keeps the difficulty message quiet during the replay.
 */
#include "ui/ui_settings_panel.h"

#include "data/data_manager.h"
#include "engine/log.h"
#include "engine/scroll_view.h"
#include "text/language_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_switch.h"

namespace {

// The position is the stored difficulty: 0 is "left", 1 "middle" and 2 "right".
constexpr const char* kDifficultyNames[] = {"left", "middle", "right"};

}  // namespace

UISettingsPanel::UISettingsPanel(DataManager& data, AdaptiveLayout& layout, PanelHooks hooks, std::string privacyPolicyUrl)
    : data_(data), layout_(layout), hooks_(std::move(hooks)), privacyPolicyUrl_(std::move(privacyPolicyUrl)) {}

void UISettingsPanel::Init() {
  const eng::Handle<UISettingsPanel> self(this);
  node().ForEach([&](eng::Node& n) {
    auto* toggle = n.GetComponent<eng::Toggle>();
    if (!toggle) return;
    if (!n.GetComponent<UISwitch>()) UISwitch::Attach(n);
    toggle->OnValueChanged().Add([self, name = n.name()](bool b) {
      if (UISettingsPanel* panel = self.Get()) panel->OnToggleChange(name, b);
    });
    // The portrait and landscape toggles share a name, so both land in one list under it.
    toggleDic_[n.name()].emplace_back(toggle);
  });
  layout_.AddLinser(
      [self](int i, float s) {
        if (UISettingsPanel* panel = self.Get()) panel->OnLayoutChange(i, s);
      },
      100);
  // Picks the content for the present layout now instead of waiting for the next change.
  OnLayoutChange(layout_.CurrentLayout(), 0);

  const int difficulty = data_.SettingDifficulty();
  // Any stored value other than 1 or 2 selects "left".
  ToggleChange(difficulty == 2 ? "right" : difficulty == 1 ? "middle" : "left", true);
  ToggleChange("sound", data_.SettingSoundControl());
  if (data_.SettingLockOrientation()) {
    // Switching the lock on stores the orientation of the moment; the stored one wins.
    const int remembered = data_.SettingOrientation();
    ToggleChange("lockOrientation", true);
    data_.SetSettingOrientation(remembered);
    if (hooks_.setOrientation) hooks_.setOrientation(remembered);
  }
  ToggleChange("tapMove", data_.SettingTapMove());
  ToggleChange("winAni", data_.SettingWinAnimation());
  ToggleChange("autoHint", data_.SettingAutoHint());
  ToggleChange("leftHand", data_.SettingLeftHandMode());
  ToggleChange("winnableOnly", data_.SettingWinnableOnly());
  ToggleChange("noWinNotice", data_.SettingNoWinNotice());
}

eng::Toggle* UISettingsPanel::Switch(std::string_view name) const {
  auto it = toggleDic_.find(name);
  if (it == toggleDic_.end()) return nullptr;
  // Handles of destroyed toggles yield null and are passed over.
  for (const auto& t : it->second)
    if (eng::Toggle* toggle = t.Get()) return toggle;
  return nullptr;
}

void UISettingsPanel::ToggleChange(const std::string& name, bool b) {
  auto it = toggleDic_.find(name);
  if (it == toggleDic_.end()) {
    eng::LogError("toggleName erro :" + name);
    return;
  }
  // Setting one toggle is enough: its notification reaches OnToggleChange, and Mirror brings the
  // others of that name along.
  if (eng::Toggle* toggle = Switch(name)) toggle->set_is_on(b);
}

void UISettingsPanel::Mirror(const std::string& name, bool b) {
  auto it = toggleDic_.find(name);
  if (it == toggleDic_.end()) return;
  // The quiet setter keeps a copied change from coming back through OnToggleChange and being
  // stored and applied again.
  for (const auto& t : it->second)
    if (eng::Toggle* toggle = t.Get(); toggle && toggle->is_on() != b) toggle->SetIsOnWithoutNotify(b);
  // A quiet change moves no picture by itself; a group's other choices may have moved too.
  for (const auto& [name, toggles] : toggleDic_)
    for (const auto& t : toggles)
      if (eng::Toggle* toggle = t.Get())
        if (auto* picture = toggle->node().GetComponent<UISwitch>()) picture->Show(toggle->is_on());
}

void UISettingsPanel::OnToggleChange(const std::string& toggleName, bool b) {
  Mirror(toggleName, b);
  for (int d = 0; d < 3; ++d) {
    if (toggleName != kDifficultyNames[d]) continue;
    // Moving from "left" to "right" reports "left" off and "right" on. The first ends here without
    // storing anything, the second stores 2.
    if (b) SetDifficulty(d);
    return;
  }
  if (toggleName == "sound") {
    data_.SetSettingSoundControl(b);
    if (hooks_.setMasterVolume) hooks_.setMasterVolume(b ? 1.0f : 0.0f);
  } else if (toggleName == "lockOrientation") {
    ApplyOrientationLock(b);
  } else if (toggleName == "tapMove") {
    data_.SetSettingTapMove(b);
  } else if (toggleName == "winAni") {
    data_.SetSettingWinAnimation(b);
  } else if (toggleName == "autoHint") {
    data_.SetSettingAutoHint(b);
  } else if (toggleName == "winnableOnly") {
    data_.SetSettingWinnableOnly(b);
  } else if (toggleName == "noWinNotice") {
    data_.SetSettingNoWinNotice(b);
  } else if (toggleName == "leftHand") {
    data_.SetSettingLeftHandMode(b);
    // The preference is stored before the hooks run, so whatever they read from the data is
    // already the new value.
    if (hooks_.changeLayout) hooks_.changeLayout();
    if (hooks_.changeLeftHandMode) hooks_.changeLeftHandMode();
    OnLayoutChange(layout_.CurrentLayout(), 0);
  } else {
    eng::LogError("toggleName erro :" + toggleName);
  }
}

void UISettingsPanel::SetDifficulty(int difficulty) {
  // The other two choices of the group switch off on their own; only the one turned on counts.
  data_.SetSettingDifficulty(difficulty);
  const eng::CanvasGroup* group = canvasGroup();
  // The message is for a player's change only. The group is non-interactable during Init and until
  // the opening animation completes, so a change made then is stored without a message.
  if (!group || !group->interactable()) return;
  UIManager* ui = manager();
  const LanguageManager* lm = LanguageManager::Instance();
  // Without a language manager the key itself, which is readable text, is shown.
  if (ui) ui->ShowMessage(lm ? lm->GetString(tipKey) : std::string(tipKey));
}

void UISettingsPanel::ApplyOrientationLock(bool b) {
  // Stored first, then applied through the hook; Init puts the remembered orientation back after
  // this has run.
  data_.SetSettingLockOrientation(b);
  if (hooks_.lockOrientation) hooks_.lockOrientation(b);
}

void UISettingsPanel::OnButtonClick(const std::string& buttonName) {
  UIManager* ui = manager();
  if (buttonName == "statistics") {
    if (ui) ui->Open(UIPanelType::statistics);
  } else if (buttonName == "rule") {
    if (ui) ui->Open(UIPanelType::noviceguide);
  } else if (buttonName == "privacyPolicy") {
    // A missing hook and a hook that returns false are reported alike.
    if (!hooks_.openUrl || !hooks_.openUrl(privacyPolicyUrl_))
      eng::LogError("UISettingsPanel: cannot open the privacy policy at \"" + privacyPolicyUrl_ + "\"");
  } else {
    UIScrollRectPanel::OnButtonClick(buttonName);
  }
}

void UISettingsPanel::OnLayoutChange(int i, float) { ShowContentFor(i); }
