// The game scene's hints and the wand's panels and button.
#include "core/counters.h"
#include "data/checked_card_styles.h"
#include "data/data_manager.h"
#include "engine/app.h"
#include "engine/log.h"
#include "engine/pointer.h"
#include "flow/game.h"
#include "flow/game_controller.h"
#include "flow/game_scene.h"
#include "platform/game_ad_manager.h"
#include "platform/game_services.h"
#include "layout/adaptive_controller.h"
#include "layout/adaptive_element.h"
#include "layout/fit_inside.h"
#include "play/game_hints.h"
#include "res/resouces_manager.h"
#include "text/language_manager.h"
#include "text/template_texts.h"
#include "ui/magic_panels.h"
#include "ui/ui_manager.h"

namespace {

// The message strip's text when the player owns no wand.

void Adopt(eng::Node& root, AdaptiveController* layout) {
  BindLanguageTexts(root);
  if (!layout) return;
  for (AdaptiveElement* e : AttachAdaptiveElements(root, *layout)) e->ApplyLayout(layout->CurrentLayout(), 0);
  FitInside::AttachBeneath(root, *layout);
}

}  // namespace

void GameScene::BuildHints() {
  GameHintsServices services;
  services.sprites = resources_.get();
  services.styles = cardStyles_.get();
  services.tasks = &app_.tasks();
  services.hintCardPfb = resources_->TablePfb("HintCard");
  if (const auto caption = resources_->TablePfb("HintText")) {
    services.caption = eng::Instantiate(*caption, *tableNode_);
    Adopt(*services.caption, layout_.Get());
  }
  services.autoHintOn = [this] { return data_.SettingAutoHint(); };
  services.panelOpen = [this] { return ui_ && ui_->WhetherWindowDisplay(); };
  services.noMoveLeft = [this] {
    data_.SetDSCBCM(Incremented(data_.DSCBCM()));
    if (ui_) ui_->Open(UIPanelType::hintnewgame);
    // Stuck with nothing left to deal is where a wand helps: the button comes into view.
    if (UIMagicButton* button = magic_ ? magic_->button() : nullptr) button->Show(true);
  };
  services.text = [this](std::string_view key) { return language_->GetString(key); };
  services.hintAd = [this] {
    if (GameAdManager* ads = services_ ? services_->ads() : nullptr) ads->ShowItADLocalOnHint();
  };
  hints_ = std::make_unique<GameHints>(*game_, app_.tweens(), std::move(services));
  game_->SetHints(hints_.get());
}

void GameScene::BuildMagic() {
  MagicPanelsHooks hooks;
  hooks.useMagic = [] {
    if (GameController* gc = GameController::Instance()) gc->UseMagic();
  };
  hooks.magicButtonClick = [] {
    if (GameController* gc = GameController::Instance()) gc->MagicButtonClick();
  };
  // No wand left: the shop opens over the question, which comes back when the shop closes.
  hooks.noMagicLeft = [this] {
    if (ui_) ui_->Open(UIPanelType::magicshop);
  };
  hooks.playing = [this] { return game_ && game_->Playing(); };
  hooks.pointerWentDown = [this] { return app_.input().PrimaryDownThisFrame(); };
  magic_ = std::make_unique<MagicPanels>(*ui_, data_, std::move(hooks));
  const auto pfb = resources_->TablePfb(UIMagicButton::kTemplate);
  magic_->BuildButton(*uiRoot_, pfb.get(), app_.tasks(), [this](eng::Node& root) { Adopt(root, layout_.Get()); });
  UIMagicButton* button = magic_->button();
  if (!button) return;
  // Beside the bars, beneath every panel layer.
  if (eng::Node* layer = ui_->LayerBase()) button->node().SetSiblingIndex(layer->SiblingIndex());
  // A new player meets the wand at once: it comes into view, with its tip, on the first launch.
  if (data_.LaunchCount() == 0) button->Show(true);
}
