#include "flow/game_scene.h"

#include "audio/game_sounds.h"
#include "core/card.h"
#include "data/checked_card_styles.h"
#include "data/data_manager.h"
#include "engine/app.h"
#include "engine/assets.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "flow/card_input.h"
#include "flow/delay_manager.h"
#include "flow/game_controller_services.h"
#include "flow/game.h"
#include "flow/game_controller.h"
#include "flow/managed_language.h"
#include "layout/adaptive_controller.h"
#include "layout/adaptive_element.h"
#include "layout/fit_inside.h"
#include "layout/layout_profiles.h"
#include "layout/table_geometry.h"
#include "platform/system_locale.h"
#include "play/play_services.h"
#include "res/resouces_manager.h"
#include "res/ui_backgroud.h"
#include "res/ui_sprites.h"
#include "text/language_manager.h"
#include "text/language_setup.h"
#include "platform/app_links.h"
#include "platform/gallery.h"
#include "platform/reward_video.h"
#include "platform/game_ad_policy.h"
#include "platform/return_notification.h"
#include "platform/screen_rotation.h"
#include "platform/url_opener.h"
#include "text/template_texts.h"
#include "ui/game_panels.h"
#include "ui/panel_layout_pass.h"
#include "ui/raycast_target.h"
#include "ui/ui_bottom_panel.h"
#include "ui/ui_manager.h"
#include "ui/ui_top_panel.h"

namespace {

eng::Node* FullScreenChild(eng::Node& parent, const char* name) {
  eng::Node* n = parent.AddChild(name);
  n->set_anchors({0, 0}, {1, 1});
  n->set_size_delta({0, 0});
  return n;
}

}  // namespace

// The small joins between the scene's parts: the cards' hit-testing for the panel manager, the
// adaptive pass for panels, the interface sprites for the table, and the game's sounds.
class GameScene::Adapters final : public CardRaycastTargets,
                                  public PanelLayoutPass,
                                  public UISprites,
                                  public GameAudio,
                                  public MoveSounds,
                                  public ControllerPanels {
 public:
  Adapters(eng::Assets& assets, std::unique_ptr<GameSounds> sounds) : assets_(assets), sounds_(std::move(sounds)) {}

  Game* game = nullptr;
  AdaptiveController* layout = nullptr;
  GamePanels* panels = nullptr;

  // A template's adaptive elements join the layout controller and take the current layout, as
  // they would on their own start.
  void Adopt(eng::Node& root) {
    if (!layout) return;
    for (AdaptiveElement* e : AttachAdaptiveElements(root, *layout)) e->ApplyLayout(layout->CurrentLayout(), 0);
    FitInside::AttachBeneath(root, *layout);
  }
  void PrepareConfirm(std::function<std::string()> text, std::function<void()> onYes) override {
    if (panels) panels->PrepareConfirm(std::move(text), std::move(onYes));
  }
  bool TutorialOnLastPage() const override { return !panels || panels->TutorialOnLastPage(); }
  bool WinContinue() override { return false; }
  bool GetCoinClick() override { return false; }
  void RefreshCoinCount(int) override {}
  void RefreshMagicCount(int) override {}

  void SetCardsRaycastTarget(bool on, const Card* except) override {
    if (!game) return;
    for (Card& c : game->AllCards())
      if (&c != except) c.SetRaycastTarget(on);
  }
  void ApplyBeneath(eng::Node& root) override {
    if (!layout) return;
    AttachAdaptiveElements(root, *layout);
    ApplyLayoutBeneath(root, layout->CurrentLayout(), layout->CurrentScale());
    FitInside::FitBeneath(root);
  }
  void ApplyOwn(eng::Node& root) override {
    if (auto* e = root.GetComponent<AdaptiveElement>(); e && layout) {
      e->ApplyLayout(layout->CurrentLayout(), layout->CurrentScale());
      if (auto* fit = root.GetComponent<FitInside>()) fit->Fit();
    }
  }
  eng::SpritePtr UISprite(std::string_view name) const override {
    eng::Archive* ui = assets_.Open("panelres");
    return ui ? ui->Sprite(std::string("UI/") + std::string(name)) : nullptr;
  }
  void SetMasterVolume(float volume) override { sounds_->SetMasterVolume(volume); }
  void PlayDealSound() override { sounds_->PlayDealSound(); }
  void PlayFlipCard() override { sounds_->PlayFlipCard(); }
  void PlayError() override { sounds_->PlayError(); }

 private:
  eng::Assets& assets_;
  std::unique_ptr<GameSounds> sounds_;
};

GameScene::GameScene(eng::App& app, eng::Assets& assets, DataManager& data, eng::Audio* audio, GameSceneOptions options)
    : app_(app), assets_(assets), data_(data), options_(std::move(options)) {
  eng::Node& root = app_.scene().root();
  BuildLayout(root);
  // The orientation a lock keeps is the one the layout shows.
  data_.SetScreenOrientationSource([layout = layout_] {
    const AdaptiveController* shown = layout.Get();
    return shown && IsLandscapeLayout(shown->CurrentLayout()) ? 3 : 1;
  });
  resources_ = std::make_unique<ResoucesManager>(assets_, layout_.Get());
  KeepCardPicturesAtCardSize();
  // The largest pictures of the first table decode while the rest of the scene is built.
  resources_->PrefetchStartPictures(data_.SettingCardFront(), data_.SettingBG());
  locale_ = MakeSystemLocale(options_.language);
  language_ = std::make_unique<LanguageManager>(ShippedLanguageSetup(), AssetLanguageReader(assets_));
  managedLanguage_ = std::make_unique<ManagedLanguage>(*language_, *locale_);
  adapters_ = std::make_unique<Adapters>(
      assets_, std::make_unique<GameSounds>(root, audio, app_.tasks(), assets_,
                                            [&data = data_] { return data.SettingSoundControl(); }));
  adapters_->layout = layout_.Get();
  resources_->LoadCardBacks();
  BuildTable(root);
  BuildBars(root, resources_->OpenInterfaceAtlas());
  BuildGame();
  BuildPanels();
  BuildController(root);
  // The start picture stays over the scene built beneath it until the controller closes it.
  if (eng::Node* splash = options_.splashPicture ? options_.splashPicture->parent() : nullptr) splash->SetAsLastSibling();
}

GameScene::~GameScene() {
  // The app may outlive the scene: the key callback is the one the scene gave it (tweens and
  // tasks are tied to the scene's nodes, which go below).
  app_.on_key = nullptr;
  app_.on_event = nullptr;
  data_.SetScreenOrientationSource(nullptr);
  // The scene's nodes hold components that observe these objects: take the nodes down first.
  eng::Node& root = app_.scene().root();
  while (root.ChildCount() > 0) root.DestroyChildNow(root.Child(root.ChildCount() - 1));
  input_.reset();
  panels_.reset();
  ui_.reset();
  game_.reset();
  resources_.reset();
}

GameController& GameScene::controller() const { return *controller_.Get(); }

AdaptiveController& GameScene::layout() const { return *layout_.Get(); }
const UITopPanel* GameScene::topBar() const { return topBar_.Get(); }
const UIBottomPanel* GameScene::bottomBar() const { return bottomBar_.Get(); }

void GameScene::BuildLayout(eng::Node& root) {
  eng::Node* node = root.AddChild("Adaptive");
  layout_ = node->AddComponent<AdaptiveController>(DefaultLayoutInfos(), [this] { return app_.ScreenSize(); });
}

void GameScene::KeepCardPicturesAtCardSize() {
  resources_->SetScreenSource([&app = app_] { return app.ScreenSize(); });
  resources_->SetCardHeightSource([&app = app_] {
    const eng::Vec2 screen = app.ScreenSize();
    return ComputeTableGeometry(ChooseLayout(screen, false).id, screen).cardSize.y;
  });
  // After the table's own listeners, so the cards repaint with pictures of the new detail.
  layout_->AddLinser(
      [resources = eng::Handle<ResoucesManager>(resources_.get())](int, float) {
        ResoucesManager* catalogue = resources.Get();
        if (catalogue) catalogue->RefreshInterfaceDetail();
        Game* game = Game::Instance();
        if (!catalogue || !game || !catalogue->RefreshCardDetail()) return;
        for (Card& card : game->AllCards()) {
          card.UpdateCardFrontSprite();
          card.UpdateCardBackSprite();
        }
      },
      kCardDetailPriority);
}

void GameScene::BuildTable(eng::Node& root) {
  eng::Node* bg = FullScreenChild(root, "Background");
  BackgroundTapHooks hooks;
  hooks.bottomBarShown = [this] { return bottomBar_ && bottomBar_->isShow(); };
  hooks.showBottomBar = [this](bool show) {
    if (bottomBar_) bottomBar_->Show(show);
  };
  hooks.getUnMoveShow = [this]() -> GameHeap* { return game_ ? game_->GetUnMoveShow() : nullptr; };
  hooks.shinrk = [](Card& c) {
    if (auto* gc = GameController::Instance()) gc->Shinrk(c);
  };
  background_ = bg->AddComponent<UIBackgroud>(*resources_, *layout_.Get(), hooks);

  tableNode_ = FullScreenChild(root, "Table");
}

void GameScene::BuildGame() {
  TableServices services;
  services.data = &data_;
  cardStyles_ = std::make_unique<CheckedCardStyles>(
      data_, [resources = resources_.get()] { return resources->CardBackCount(); });
  services.styles = cardStyles_.get();
  services.statistics = &data_;
  services.sprites = resources_.get();
  services.layout = layout_.Get();
  services.uiSprites = adapters_.get();
  services.topBar = topBar_.Get();
  services.bottomBar = bottomBar_.Get();
  game_ = std::make_unique<Game>(*tableNode_, app_.tweens(), services);
  adapters_->game = game_.get();
}

void GameScene::BuildBars(eng::Node& root, eng::Archive* panelres) {
  uiRoot_ = FullScreenChild(root, "UI");
  eng::Node* uiRoot = uiRoot_;
  const auto barTemplate = [panelres](std::string_view name) {
    auto pfb = panelres ? panelres->LoadTemplate(name) : nullptr;
    if (!pfb) eng::LogError("GameScene: the interface archive has no template " + std::string(name));
    return pfb;
  };
  const auto topPfb = barTemplate(UITopPanel::kTemplate);
  const auto bottomPfb = barTemplate(UIBottomPanel::kTemplate);
  topBar_ = UITopPanel::Create(*uiRoot, topPfb.get(), *layout_.Get());
  BottomBarHooks hooks;
  hooks.playing = [this] { return game_->Playing(); };
  hooks.canPlay = [this] { return game_->CanPlay(); };
  hooks.undo = [] {
    if (auto* gc = GameController::Instance()) gc->TableUndo();
  };
  hooks.leftHandMode = [this] { return data_.SettingLeftHandMode(); };
  bottomBar_ = UIBottomPanel::Create(*uiRoot, bottomPfb.get(), *layout_.Get(), app_.tweens(), hooks, BindLanguageTexts);
}

void GameScene::BuildPanels() {
  UIManagerServices services;
  services.panels = resources_.get();
  services.layout = adapters_.get();
  services.background = background_.Get();
  services.cards = adapters_.get();
  services.assets = &assets_;
  services.inFirstSendCardState = [] {
    auto* gc = GameController::Instance();
    return gc && gc->IsState(GameState::FirstSendCardState);
  };
  services.initShell = [this](eng::Node& layerBase) {
    if (topBar_) topBar_->Init();
    panels_->InitShell(layerBase);
  };
  const auto bind = [adapters = adapters_.get()](eng::Node& root) {
    BindLanguageTexts(root);
    adapters->Adopt(root);
  };
  services.bindTemplate = bind;
  ui_ = std::make_unique<UIManager>(*uiRoot_, app_.tweens(), app_.tasks(), services);

  if (app_.config().headless) {
    urls_ = std::make_unique<LoggingUrlOpener>();
  } else {
    urls_ = std::make_unique<DesktopUrlOpener>();
  }
  GamePanelsServices panels;
  panels.data = &data_;
  panels.layout = layout_.Get();
  panels.tweens = &app_.tweens();
  panels.hooks = MakePanelHooks();
  panels.links = ReadAppLinks(assets_);
  panels.floatingWindowPfb = [resources = resources_.get()] { return resources->FloatingWindowPfb(); };
  panels.bindTemplate = bind;
  panels_ = std::make_unique<GamePanels>(*ui_, std::move(panels));
  adapters_->panels = panels_.get();

  BuildThemePanel(bind);

  input_ = std::make_unique<CardInput>(*game_, CardInputServices{});
  input_->Attach();
}

PanelHooks GameScene::MakePanelHooks() {
  const auto controller = [] { return GameController::Instance(); };
  PanelHooks hooks;
  hooks.newRandomGame = [controller] {
    if (auto* gc = controller()) gc->NewRandomGame();
  };
  hooks.replay = [controller] {
    if (auto* gc = controller()) gc->Replay();
  };
  // The desktop's rotation is the window's shape: the lock and the stored orientation decide
  // the layout the next time it is chosen, which is now.
  hooks.changeLayout = [controller] {
    if (auto* gc = controller()) gc->ChangeLayout();
  };
  hooks.lockOrientation = [controller](bool) {
    if (auto* gc = controller()) gc->ChangeLayout();
  };
  hooks.setOrientation = [controller](int) {
    if (auto* gc = controller()) gc->ChangeLayout();
  };
  hooks.changeLeftHandMode = [this] {
    if (bottomBar_) bottomBar_->ChangeLeftHandMode();
  };
  hooks.showUndoAni = [this](bool on) {
    if (bottomBar_) bottomBar_->ShowUndoAni(on);
  };
  hooks.setMasterVolume = [adapters = adapters_.get()](float volume) { adapters->SetMasterVolume(volume); };
  hooks.openUrl = [urls = urls_.get()](const std::string& url) { return urls->OpenURL(url); };
  // A desktop cannot tell which phone apps are installed: the floating button follows the
  // launch counts alone.
  hooks.isInstallApp = [](const std::string&) { return false; };
  return hooks;
}

PlayServices GameScene::MakePlayServices() {
  hints_ = std::make_unique<NullHintService>();
  win_ = std::make_unique<NullWinPresentation>();
  PlayServices play;
  play.hints = hints_.get();
  play.sounds = adapters_.get();
  play.bottomBar = bottomBar_.Get();
  play.win = win_.get();
  play.layout = layout_.Get();
  play.input = &app_.input();
  // A service left out would be replaced by a silent default deep in the flow: say so now.
  for (std::string_view name : UnsetPlayServices(play))
    eng::LogError("GameScene: the play service \"" + std::string(name) + "\" is not wired");
  return play;
}

// The desktop's own sides of the phone's services: no ads, no notifications, the window as the
// player sizes it.
void GameScene::WireDesktopServices(GameControllerServices& services) {
  if (!services.ads) {
    desktopAds_ = std::make_unique<DesktopAdPolicy>();
    services.ads = desktopAds_.get();
  }
  if (!services.notification) {
    desktopNotification_ = std::make_unique<DesktopReturnNotification>();
    services.notification = desktopNotification_.get();
  }
  if (!services.rotation) {
    desktopRotation_ = std::make_unique<DesktopScreenRotation>();
    services.rotation = desktopRotation_.get();
  }
}

void GameScene::BuildController(eng::Node& root) {
  eng::Node* node = root.AddChild("Controller");
  DelayManager::Instance();
  GameControllerServices services;
  services.app = &app_;
  services.data = &data_;
  services.ui = ui_.get();
  services.layout = layout_.Get();
  services.language = managedLanguage_.get();
  services.bottomBar = bottomBar_.Get();
  services.audio = adapters_.get();
  services.panels = adapters_.get();
  services.filesDir = options_.filesDir;
  services.splashRt = options_.splashPicture;
  services.showBackground = [this](int index) {
    if (UIBackgroud* background = background_.Get()) background->SetBackground(index);
  };
  services.loadCardFront = [this](int style) { resources_->LoadCardFront(style); };
  services.useUserBackground = [this](eng::SurfacePtr picture, eng::SurfacePtr thumbnail) {
    UseUserPicture(std::move(picture), std::move(thumbnail), true);
  };
  services.useUserCardBack = [this](eng::SurfacePtr picture, eng::SurfacePtr thumbnail) {
    UseUserPicture(std::move(picture), std::move(thumbnail), false);
  };
  WireDesktopServices(services);
  for (std::string_view name : UnsetControllerServices(services))
    eng::LogError("GameScene: the controller service \"" + std::string(name) + "\" is not wired");
  controller_ = node->AddComponent<GameController>(GameControllerSettings{}, services, MakePlayServices());
  app_.on_key = [this](const SDL_KeyboardEvent& e) {
    if (GameController* controller = controller_.Get()) controller->OnKey(e);
  };
}
