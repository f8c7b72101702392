#pragma once
// The wand's side of the interface: registers the code of the use-magic question and of the
// wand counter strip with the panel manager, builds the magic button on the table, and shows a
// new wand count on the strip and the button.
#include <functional>
#include <memory>

#include "engine/handle.h"
#include "engine/template.h"
#include "ui/ui_magic_button.h"
#include "ui/ui_use_magic_panel.h"

class DataManager;
class UIManager;

struct MagicPanelsHooks {
  // The controller's UseMagic and its magic button command.
  std::function<void()> useMagic;
  std::function<void()> magicButtonClick;
  // Yes with no wand left (the place of the wand shop).
  std::function<void()> noMagicLeft;
  // A game is on the table and not yet won; the primary pointer went down this frame.
  std::function<bool()> playing;
  std::function<bool()> pointerWentDown;
};

class MagicPanels {
 public:
  // Registers the panel code with `ui`; `ui` and `data` must outlive this object.
  MagicPanels(UIManager& ui, DataManager& data, MagicPanelsHooks hooks);

  // Builds the magic button under `parent` from `pfb` (`bind` binds its texts and layouts).
  void BuildButton(eng::Node& parent, const eng::Template* pfb, eng::TaskRunner& tasks,
                   const std::function<void(eng::Node&)>& bind);
  // A new wand count: the strip's number (once it exists) and the button's.
  void RefreshMagicCount(int wands);
  // The counter strip opened or closed by one holder (it is created on first use).
  void HoldMagicCount(bool open);
  UIMagicButton* button() const { return button_.Get(); }

 private:
  UIManager& ui_;
  DataManager& data_;
  MagicPanelsHooks hooks_;
  eng::Handle<UIMagicButton> button_;
};
