#pragma once
// The new-game choice: a new random deal or the same deal again. The no-move variant, opened
// when no hint is left and the stock is empty, also points the player at undo when it is closed.
#include <string>
#include <string_view>

#include "ui/panel_hooks.h"
#include "ui/ui_scroll_rect_panel.h"

class UINewGamePanel : public UIScrollRectPanel {
 public:
  static constexpr std::string_view RandomGame = "RandomGame";
  static constexpr std::string_view RePlayGame = "RePlayGame";

  explicit UINewGamePanel(PanelHooks hooks) : hooks_(std::move(hooks)) {}

  UIPanelType Type() const override { return UIPanelType::newgame; }
  // Both choices close every panel first; the rest as a panel ("CloseButton" closes).
  void OnButtonClick(const std::string& buttonName) override;
  // The choice a key opened the panel with, shown a little larger, which Enter takes; empty
  // for none. Closing the panel clears it.
  void SetReady(std::string_view choice);
  const std::string& ready() const { return ready_; }
  void Close() override;

 protected:
  // Runs a choice; false when the name is none of them.
  bool Choose(const std::string& buttonName);
  const PanelHooks& hooks() const { return hooks_; }

 private:
  PanelHooks hooks_;
  std::string ready_;
};

class UIHintNewGamePanel final : public UINewGamePanel {
 public:
  using UINewGamePanel::UINewGamePanel;

  UIPanelType Type() const override { return UIPanelType::hintnewgame; }
  // As the new-game choice; "CloseButton" also starts the undo pulse.
  void OnButtonClick(const std::string& buttonName) override;
};
