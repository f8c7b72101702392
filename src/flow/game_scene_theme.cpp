// The scene's side of the theme panel: its services, the file dropped on the window and the
// player's own pictures read at start-up.
#include <algorithm>

#include "core/card.h"
#include "data/data_manager.h"
#include "engine/app.h"
#include "engine/assets.h"
#include "engine/log.h"
#include "flow/game.h"
#include "flow/game_controller.h"
#include "flow/game_scene.h"
#include "layout/adaptive_controller.h"
#include "platform/desktop_gallery.h"
#include "platform/gallery.h"
#include "platform/game_services.h"
#include "platform/game_ad_manager.h"
#include "platform/reward_video.h"
#include "res/resouces_manager.h"
#include "res/ui_backgroud.h"
#include "ui/ui_get_coin_panel.h"
#include "ui/ui_manager.h"
#include "ui/ui_theme_panel.h"

namespace {

// A chooser the game opens itself: the ad policy must not take the pause it may cause
// for the player leaving. Its answer ends the mark unless the app really was paused meanwhile.
class GameOwnGallery final : public Gallery {
 public:
  // `owned` may be null when `chooser` is someone else's.
  GameOwnGallery(std::unique_ptr<Gallery> owned, Gallery& chooser, std::function<GameAdPolicy*()> ads)
      : owned_(std::move(owned)), chooser_(chooser), ads_(std::move(ads)) {}
  // The mark is set before the chooser opens, so a pause caused by the opening itself already
  // finds it. The policy is looked up at each call; when there is none, the chooser simply runs
  // unmarked.
  std::shared_ptr<eng::BackgroundJob<GalleryPick>> OpenGallery(const std::string& title) override {
    if (GameAdPolicy* ads = ads_()) ads->SetNotOutGame();
    return chooser_.OpenGallery(title);
  }
  // Ends the mark that OpenGallery set, then passes the answer on to the wrapped chooser.
  void Answered() override {
    if (GameAdPolicy* ads = ads_()) ads->EndNotOutGame();
    chooser_.Answered();
  }

 private:
  // Only keeps the chooser alive; calls go through chooser_, which refers to this same object when
  // it is set.
  std::unique_ptr<Gallery> owned_;
  Gallery& chooser_;
  std::function<GameAdPolicy*()> ads_;
};

}  // namespace

// Needs the panel manager, the layout and the resources built first: their pointers are taken here
// once, while the game, the ad policy and the controller are looked up when a hook runs.
void GameScene::BuildThemePanel(std::function<void(eng::Node& root)> bindTemplate) {
  std::unique_ptr<Gallery> owned;
  if (!options_.gallery) {
    if (app_.config().headless)
      owned = std::make_unique<NoGallery>();
    else
      owned = std::make_unique<DesktopGallery>();
  }
  // Bound before `owned` is moved away. The move hands over the pointer and leaves the chooser
  // where it is, so the reference stays good.
  Gallery& chooser = options_.gallery ? *options_.gallery : *owned;
  gallery_ = std::make_unique<GameOwnGallery>(std::move(owned), chooser, [this]() -> GameAdPolicy* {
    return services_ ? services_->ads() : nullptr;
  });
  ThemePanelServices s;
  s.data = &data_;
  s.layout = layout_.Get();
  s.resources = resources_.get();
  s.video = &rewardVideo();
  s.gallery = gallery_.get();
  s.pfb = [&assets = assets_](std::string_view name) -> std::shared_ptr<const eng::Template> {
    eng::Archive* archive = assets.Open(UIPanelTypeName(UIPanelType::theme));
    return archive ? archive->LoadTemplate(name) : nullptr;
  };
  s.bindTemplate = std::move(bindTemplate);
  // Holds a copy of the handle, not a pointer, because the background belongs to its node and may
  // go first; the call then does nothing.
  s.showBackground = [background = background_](int index) {
    if (UIBackgroud* b = background.Get()) b->SetBackground(index);
  };
  s.refreshCardFronts = [this] {
    if (game_)
      for (Card& card : game_->AllCards()) card.UpdateCardFrontSprite();
  };
  s.refreshCardBacks = [this] {
    if (game_)
      for (Card& card : game_->AllCards()) card.UpdateCardBackSprite();
  };
  // Without a controller the player counts as having no coins, and setCoins below drops the new
  // amount.
  s.coins = [] {
    const GameController* gc = GameController::Instance();
    return gc ? gc->CoinsCount() : 0;
  };
  s.setCoins = [](int coins) {
    if (GameController* gc = GameController::Instance()) gc->SetCoinsCount(coins);
  };
  // The amount is set before the panel opens, so that it is already there while the panel is being
  // shown.
  s.openGetCoins = [ui = ui_.get()](int coins) {
    if (auto* reward = ui->GetPanel<UIGetCoinPanel>(UIPanelType::getcoin)) reward->Count = coins;
    ui->Open(UIPanelType::getcoin);
  };
  s.filesDir = options_.filesDir;
  // Measured at each call, so a resized window counts: 1080 by 1920 and 1920 by 1080 both give
  // 1920.
  s.screenLongSide = [&app = app_] {
    const eng::Vec2 screen = app.ScreenSize();
    return static_cast<int>(std::max(screen.x, screen.y));
  };
  RegisterThemePanel(*ui_, std::move(s));
  // The handler holds this scene, so it must not run once the scene is gone.
  app_.on_event = [this](const SDL_Event& e) {
    if (e.type == SDL_DROPFILE && e.drop.file) DropFile(e.drop.file);
  };
}

// Looks only at a panel that already exists, so asking never creates one; no panel means false.
bool GameScene::TakingPicture() const {
  const auto* theme = ui_ ? dynamic_cast<const UIThemePanel*>(ui_->PanelIfCreated(UIPanelType::theme)) : nullptr;
  return theme && theme->TakingPicture();
}

// Refused files are counted too, as the count goes up before the panel is looked for.
void GameScene::DropFile(const std::string& file) {
  ++droppedFiles_;
  // The theme panel must be the top one: open but covered by another panel, it takes no file.
  auto* theme = ui_ && ui_->GetTop() == UIPanelType::theme
                    ? dynamic_cast<UIThemePanel*>(ui_->PanelIfCreated(UIPanelType::theme))
                    : nullptr;
  if (!theme) {
    eng::LogInfo("GameScene: a file dropped while the theme panel is not open is not taken: " + file);
    return;
  }
  theme->TakePictureFile(file);
}

void GameScene::UseUserPicture(eng::SurfacePtr picture, eng::SurfacePtr thumbnail, bool background) {
  if (!picture) return;
  if (!background) {
    resources_->AddUserCardBack(*picture, ResoucesManager::kAppend);
    return;
  }
  // A background that is not added ends here, so the stored thumbnail is not replaced by one
  // without its picture.
  if (!resources_->AddUserBackground(resources_->MakeSprite(*picture, std::string(ResoucesManager::USER_BG)),
                                     ResoucesManager::kAppend))
    return;
  if (thumbnail)
    resources_->SetUserBackgroundThumbnail(
        resources_->MakeSprite(*thumbnail, std::string(ResoucesManager::USER_BG) + "_thumbnail"));
}
