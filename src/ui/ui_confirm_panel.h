#pragma once
// A yes-or-no question that opens above the current panel without closing it. Callers set the
// message and the yes action before each opening; the message follows a language change.
#include <functional>
#include <string>
#include <string_view>

#include "engine/handle.h"
#include "engine/text.h"
#include "ui/ui_panel_base.h"

class UIConfirmPanel final : public UIPanelBase {
 public:
  static constexpr std::string_view kCancel = "cancel";
  static constexpr std::string_view kYes = "yes";
  static constexpr std::string_view kBlackMask = "BlackMask";

  UIConfirmPanel() { buttonClick = true; }

  UIPanelType Type() const override { return UIPanelType::confirm; }
  // `text` answers the message (kept for language changes); `callback` runs on "yes".
  void SetConfirmYesEvent(std::function<std::string()> text, std::function<void()> callback);
  // Rewrites the message on every language change.
  void Init() override;
  // Rewrites the message, comes to the front of its layer and shows at once.
  void Open() override;
  // "yes" closes, then answers; "cancel" and "BlackMask" close; the rest are logged.
  void OnButtonClick(const std::string& buttonName) override;
  // The message from the text function, when there is one.
  void UpdatText();

  const std::string& message() const;

 protected:
  void OnBound() override;

 private:
  std::function<void()> YesCallback;
  std::function<std::string()> textStr;
  eng::Handle<eng::Text> text_;
};
