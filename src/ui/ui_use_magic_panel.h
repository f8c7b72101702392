#pragma once
// The question before a wand is used: "Use a magic wand? (n)" with yes and cancel. While it is
// open it holds the wand counter strip open. Yes with wands left counts the use, closes every
// panel and uses the wand; with none left it hands over to `noMagicLeft` (the shop's place).
#include <functional>
#include <string>
#include <string_view>

#include "engine/handle.h"
#include "ui/ui_panel.h"

namespace eng {
class Text;
}

// What the panel reaches on the game side; a missing hook is skipped.
struct UseMagicHooks {
  std::function<int()> magicCount;
  // The wands used with this question in the game on the table, + 1.
  std::function<void()> countDesktopUse;
  // The controller's UseMagic.
  std::function<void()> useMagic;
  // Yes with no wand left.
  std::function<void()> noMagicLeft;
  // The wand counter strip's Open and Close (counted); none: no strip.
  std::function<void(bool open)> holdMagicCount;
};

class UIUseMagicPanel final : public UIPanel {
 public:
  static constexpr std::string_view yes = "yes";
  static constexpr std::string_view cancel = "cancel";
  static constexpr std::string_view key = "使用魔棒";
  static constexpr std::string_view luanGaifanyi = "({0})";
  static constexpr std::string_view kTitle = "Title";
  // Counts from here on show as this.
  static constexpr int kMostShown = 999;

  explicit UIUseMagicPanel(UseMagicHooks hooks) : hooks_(std::move(hooks)) {}

  UIPanelType Type() const override { return UIPanelType::usemagic; }
  // Rewrites the title on every language change, and now.
  void Init() override;
  // The language's question followed by the wand count in brackets (999 from 1000 on).
  void UpdateTitle();
  void Open() override;
  void Close() override;
  // "yes", "cancel"; the rest as a panel.
  void OnButtonClick(const std::string& buttonName) override;

  std::string title() const;

 protected:
  void OnBound() override;

 private:
  UseMagicHooks hooks_;
  eng::Handle<eng::Text> title_;
  bool holding_ = false;
};
