/*
 * Connects the wand count in the preference data to the use-magic question, the counter strip and
 * the magic button. The constructor registers both panels, and BuildButton has to run before a
 * refresh can reach the button. The panels read the count from the data through callbacks, while a
 * refresh shows the number its caller passes in.
 */
#include "ui/magic_panels.h"

#include "core/counters.h"
#include "data/data_manager.h"
#include "ui/ui_magic_count.h"
#include "ui/ui_manager.h"

MagicPanels::MagicPanels(UIManager& ui, DataManager& data, MagicPanelsHooks hooks)
    : ui_(ui), data_(data), hooks_(std::move(hooks)) {
  UseMagicHooks use;
  use.magicCount = [&data] { return data.MagicCount(); };
  use.countDesktopUse = [&data] { data.SetUsedMagicCount4Desktop(Incremented(data.UsedMagicCount4Desktop())); };
  use.useMagic = hooks_.useMagic;
  use.noMagicLeft = hooks_.noMagicLeft;
  // Captures `this`, unlike the hooks above, so this object has to outlive the use-magic panel and
  // its creator.
  use.holdMagicCount = [this](bool open) { HoldMagicCount(open); };
  ui_.SetPanelCreator(
      UIPanelType::usemagic,
      [use](eng::Node& root) -> UIPanelBase* { return root.AddComponent<UIUseMagicPanel>(use); },
      {std::string(UIUseMagicPanel::yes), std::string(UIUseMagicPanel::cancel)});
  ui_.SetPanelCreator(
      UIPanelType::magiccount,
      [&data](eng::Node& root) -> UIPanelBase* {
        return root.AddComponent<UIMagicCount>([&data] { return data.MagicCount(); });
      });
}

void MagicPanels::BuildButton(eng::Node& parent, const eng::Template* pfb, eng::TaskRunner& tasks,
                              const std::function<void(eng::Node&)>& bind) {
  MagicButtonHooks hooks;
  hooks.onClick = hooks_.magicButtonClick;
  hooks.playing = hooks_.playing;
  hooks.pointerWentDown = hooks_.pointerWentDown;
  button_ = UIMagicButton::Create(parent, pfb, data_, tasks, std::move(hooks), bind);
}

void MagicPanels::RefreshMagicCount(int wands) {
  // The strip is looked up without being built, so a refresh before its first use touches only the
  // button.
  if (auto* strip = dynamic_cast<UIMagicCount*>(ui_.PanelIfCreated(UIPanelType::magiccount))) strip->UpdateText(wands);
  if (UIMagicButton* button = button_.Get()) button->SetMagicCount(wands);
}

// No holders are counted here: each call goes straight on to the strip.
void MagicPanels::HoldMagicCount(bool open) {
  auto* strip = ui_.GetPanel<UIMagicCount>(UIPanelType::magiccount);
  if (!strip) return;
  if (open) {
    strip->Open();
  } else {
    strip->Close();
  }
}
