/*
 * Builds the game scene under the app's root node and takes it down again. The constructor runs
 * the build steps in order of need, from the layout and the pictures through the bars, the game
 * and the panels to the controller and the solver. Later parts take earlier ones as pointers or
 * handles; earlier parts reach later ones through callbacks that look a member up when called, or
 * through the adapters, whose pointers are filled in as the parts come to exist. The destructor
 * clears the app's callbacks, removes the nodes and then drops the owned objects in a fixed order.
 */
#include "flow/game_scene.h"

#include "flow/keyboard_play.h"
#include "flow/solver_play.h"
#include "play/solver_watch.h"

#include "audio/game_sounds.h"
#include "core/card.h"
#include "data/checked_card_styles.h"
#include "data/data_manager.h"
#include "engine/app.h"
#include "engine/assets.h"
#include "engine/clock.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/scene.h"
#include "flow/card_input.h"
#include "flow/delay_manager.h"
#include "flow/game_controller_services.h"
#include "flow/game.h"
#include "flow/game_controller.h"
#include "flow/game_win_presentation.h"
#include "flow/managed_language.h"
#include "layout/adaptive_controller.h"
#include "layout/adaptive_element.h"
#include "layout/fit_inside.h"
#include "layout/layout_profiles.h"
#include "layout/table_geometry.h"
#include "platform/game_ad_manager.h"
#include "platform/game_services.h"
#include "platform/my_android_java.h"
#include "ui/ui_coin_count.h"
#include "platform/system_locale.h"
#include "play/game_hints.h"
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
#include "platform/reward_video.h"
#include "ui/coin_panels.h"
#include "ui/game_panels.h"
#include "ui/magic_panels.h"
#include "ui/panel_layout_pass.h"
#include "ui/raycast_target.h"
#include "ui/bottom_edge_reveal.h"
#include "ui/ui_bottom_panel.h"
#include "ui/ui_manager.h"
#include "ui/ui_top_panel.h"

namespace {

// Anchors in the parent's two opposite corners with a zero size delta give the child its parent's
// size and keep it so when the parent is resized.
eng::Node* FullScreenChild(eng::Node& parent, const char* name) {
  eng::Node* n = parent.AddChild(name);
  n->set_anchors({0, 0}, {1, 1});
  n->set_size_delta({0, 0});
  return n;
}

// The win panel's two interstitial chances on the ad policy.
class PolicyWinPanelAds final : public WinPanelAds {
 public:
  // The ad manager is asked for at each call and not kept, since the services may have none; the
  // chance is then passed over.
  explicit PolicyWinPanelAds(GameServices& services) : services_(services) {}
  void ShowItWinClose() override {
    if (GameAdManager* ads = services_.ads()) ads->ShowItWinClose();
  }
  void ShowItADNotCN() override {
    if (GameAdManager* ads = services_.ads()) ads->ShowItADNotCN();
  }

 private:
  GameServices& services_;
};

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
  // The sound methods use `sounds` without a check, so it must not be null. `assets` is only
  // referred to and must outlive this object.
  Adapters(eng::Assets& assets, std::unique_ptr<GameSounds> sounds) : assets_(assets), sounds_(std::move(sounds)) {}

  // The scene fills these in as the parts are built: the layout right after this object, then the
  // game, the panels, the UI manager and the magic panels. Until then a method that needs one does
  // nothing or gives the answer of a part that is absent. None of them is owned here.
  Game* game = nullptr;
  AdaptiveController* layout = nullptr;
  GamePanels* panels = nullptr;
  MagicPanels* magic = nullptr;
  UIManager* ui = nullptr;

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
  // With no panels there is no tutorial to hold the back key, so the answer is yes.
  bool TutorialOnLastPage() const override { return !panels || panels->TutorialOnLastPage(); }
  bool WinContinue() override { return ui && WinPanelContinue(*ui); }
  bool GetCoinClick() override { return ui && GetCoinPanelClick(*ui); }
  void RefreshCoinCount(int coins) override {
    if (ui) RefreshCoinStrip(*ui, coins);
  }
  void RefreshMagicCount(int wands) override {
    if (magic) magic->RefreshMagicCount(wands);
  }

  // `except` keeps whatever state it had, both when the others are switched off and when they are
  // switched on again. A null `except` matches no card, so the whole deck changes.
  void SetCardsRaycastTarget(bool on, const Card* except) override {
    if (!game) return;
    for (Card& c : game->AllCards())
      if (&c != except) c.SetRaycastTarget(on);
  }
  // Elements are attached first so that those of a newly made panel take part in this pass. The
  // fit comes last because it has to start from the sizes the layout has just given.
  void ApplyBeneath(eng::Node& root) override {
    if (!layout) return;
    AttachAdaptiveElements(root, *layout);
    ApplyLayoutBeneath(root, layout->CurrentLayout(), layout->CurrentScale());
    FitInside::FitBeneath(root);
  }
  // Lays out the root node alone and leaves its children as they are. The fit is reached only for
  // a root that is itself adaptive.
  void ApplyOwn(eng::Node& root) override {
    if (auto* e = root.GetComponent<AdaptiveElement>(); e && layout) {
      e->ApplyLayout(layout->CurrentLayout(), layout->CurrentScale());
      if (auto* fit = root.GetComponent<FitInside>()) fit->Fit();
    }
  }
  // Names are looked up under the "UI/" folder of the archive, so "star" asks for "UI/star". When
  // the archive cannot be opened the result is null, which callers must allow for.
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

// The order of the steps matters, because many of them take plain pointers to what earlier ones
// made. The bars come before the game, which is given them as services; the hints come before the
// panels, whose step hands them to the card input; the UI manager comes before the controller and
// its win presentation.
GameScene::GameScene(eng::App& app, eng::Assets& assets, DataManager& data, eng::Audio* audio, GameSceneOptions options)
    : app_(app), assets_(assets), data_(data), options_(std::move(options)) {
  eng::Node& root = app_.scene().root();
  BuildLayout(root);
  // The orientation a lock keeps is the one the layout shows.
  data_.SetScreenOrientationSource([layout = layout_] {
    // A landscape layout answers 3. Any other layout answers 1, and so does a layout controller
    // that no longer exists, which the handle makes detectable.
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
  BuildServices(root);
  BuildTable(root);
  BuildBars(root, resources_->OpenInterfaceAtlas());
  BuildGame();
  BuildHints();
  BuildPanels();
  BuildMagic();
  adapters_->magic = magic_.get();
  BuildController(root);
  // Runs after the build steps have added their nodes, because a layer added later would lie above
  // the ads. The splash is moved only after this.
  services_->RaiseAdsLayer();
  // The start picture stays over the scene built beneath it until the controller closes it.
  if (eng::Node* splash = options_.splashPicture ? options_.splashPicture->parent() : nullptr) splash->SetAsLastSibling();
}

// Runs before the game and the link opener exist, so the counts and `openUrl` are callbacks that
// read the members when called. Without a game the counts are 0, and without an opener `openUrl`
// answers false.
void GameScene::BuildServices(eng::Node& root) {
  GameServicesSetup setup;
  setup.root = &root;
  setup.assets = &assets_;
  setup.data = &data_;
  setup.locale = locale_.get();
  setup.layout = layout_.Get();
  setup.tweens = &app_.tweens();
  setup.screenSize = [&app = app_] { return app.ScreenSize(); };
  setup.openUrl = [this](const std::string& url) { return urls_ && urls_->OpenURL(url); };
  setup.links = ReadAppLinks(assets_);
  // The data folder is the parent of the files folder: "saves/files" gives "saves". With no files
  // folder in the options the setup keeps its own default.
  if (!options_.filesDir.empty()) setup.dataDir = options_.filesDir.parent_path();
  setup.undoCount = [this] { return game_ ? game_->undoCount() : 0; };
  setup.hintCount = [this] { return game_ ? game_->hintCount() : 0; };
  setup.headless = app_.config().headless;
  if (app_.clock().fixed()) setup.frameClock = &app_.clock();
  services_ = std::make_unique<GameServices>(std::move(setup));
  // A rewarded video on screen hides the coin strip's add button.
  if (GameAdManager* ads = services_->ads())
    ads->onVideoShown = [this] {
      // Looks only for a strip that has already been created, so that a video coming on screen
      // does not build the panel just to hide its button.
      if (UIPanelBase* strip = ui_ ? ui_->PanelIfCreated(UIPanelType::coincount) : nullptr)
        if (auto* coins = dynamic_cast<UICoinCount*>(strip)) coins->HideAdd();
    };
}

RewardVideo& GameScene::rewardVideo() const {
  // A rewarded video given in the options wins over the services' own. Without one, the services
  // must already have been built.
  return options_.rewardVideo ? *options_.rewardVideo : services_->rewardVideo();
}

GameScene::~GameScene() {
  // The app may outlive the scene: the key callback is the one the scene gave it (tweens and
  // tasks are tied to the scene's nodes, which go below).
  app_.on_key = nullptr;
  app_.on_event = nullptr;
  app_.on_text = nullptr;
  app_.on_back = nullptr;
  // The preference data may outlive the scene, so it must not keep a source that asks this scene's
  // layout.
  data_.SetScreenOrientationSource(nullptr);
  // The scene's nodes hold components that observe these objects: take the nodes down first.
  eng::Node& root = app_.scene().root();
  while (root.ChildCount() > 0) root.DestroyChildNow(root.Child(root.ChildCount() - 1));
  // From here objects go before those they were built from: the card input before the hints and
  // the game, the panels before the UI manager, and the game before the picture catalogue that
  // serves it.
  input_.reset();
  magic_.reset();
  // A celebration still playing puts the table back as it ends, so it ends while the game is here.
  win_.reset();
  // The game lets go of the hints before they are destroyed, so that it is not left pointing at
  // them during the steps that follow.
  if (game_) game_->SetHints(nullptr);
  hints_.reset();
  panels_.reset();
  ui_.reset();
  game_.reset();
  resources_.reset();
}

// This getter and the layout's dereference their handles without a check, so they are valid only
// from the end of the build until the nodes are taken down. The getters of the two bars can answer
// null instead.
GameController& GameScene::controller() const { return *controller_.Get(); }

AdaptiveController& GameScene::layout() const { return *layout_.Get(); }
const UITopPanel* GameScene::topBar() const { return topBar_.Get(); }
const UIBottomPanel* GameScene::bottomBar() const { return bottomBar_.Get(); }

void GameScene::BuildLayout(eng::Node& root) {
  eng::Node* node = root.AddChild("Adaptive");
  // The screen size is passed as a callback, so that each layout choice can use the window as it
  // is at that moment.
  layout_ = node->AddComponent<AdaptiveController>(DefaultLayoutInfos(), [this] { return app_.ScreenSize(); });
}

// Gives the catalogue the screen size and the card height as callbacks, so both follow the present
// window. The height comes from the table geometry of the layout this screen would choose, which
// needs no game and no current layout; that is why this can run before the first pictures are
// asked for.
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
        // The interface pictures were refreshed above even without a game. The card pictures need
        // one, and when RefreshCardDetail answers false the repaint of the whole deck is skipped.
        if (!catalogue || !game || !catalogue->RefreshCardDetail()) return;
        for (Card& card : game->AllCards()) {
          card.UpdateCardFrontSprite();
          card.UpdateCardBackSprite();
        }
      },
      kCardDetailPriority);
}

// The background is added before the table, and the interface comes after both, so they stack in
// that order. The bar, the game and the hints do not exist yet, so each hook looks for its part
// when a tap arrives and does nothing, or answers false or null, without it.
void GameScene::BuildTable(eng::Node& root) {
  eng::Node* bg = FullScreenChild(root, "Background");
  BackgroundTapHooks hooks;
  hooks.bottomBarShown = [this] { return bottomBar_ && bottomBar_->isShow(); };
  hooks.showBottomBar = [this](bool show) {
    if (bottomBar_) bottomBar_->Show(show);
  };
  hooks.getUnMoveShow = [this]() -> GameHeap* { return game_ ? game_->GetUnMoveShow() : nullptr; };
  hooks.stopHint = [this] {
    if (hints_) hints_->StopHint();
  };
  hooks.shinrk = [](Card& c) {
    if (auto* gc = GameController::Instance()) gc->Shinrk(c);
  };
  background_ = bg->AddComponent<UIBackgroud>(*resources_, *layout_.Get(), hooks);

  tableNode_ = FullScreenChild(root, "Table");
}

// The bars are handed over as the plain pointers they are now, so BuildBars has to come first; a
// bar built later would stay unknown to the game.
void GameScene::BuildGame() {
  TableServices services;
  services.data = &data_;
  // Kept in a member because the game receives only a pointer to it. The number of card backs is
  // passed as a callback, so it is read from the catalogue when needed and not fixed here.
  cardStyles_ = std::make_unique<CheckedCardStyles>(
      data_, [resources = resources_.get()] { return resources->CardBackCount(); });
  services.styles = cardStyles_.get();
  services.statistics = &data_;
  services.sprites = resources_.get();
  services.layout = layout_.Get();
  services.uiSprites = adapters_.get();
  services.topBar = topBar_.Get();
  services.bottomBar = bottomBar_.Get();
  services.analytics = &services_->analytics();
  game_ = std::make_unique<Game>(*tableNode_, app_.tweens(), services);
  adapters_->game = game_.get();
}

// Runs before BuildGame, although the hooks ask the game: `playing` and `canPlay` use it without a
// check, so they must not be called until the game has been built. The hint hooks and the undo
// hook allow for a part that is not there.
void GameScene::BuildBars(eng::Node& root, eng::Archive* panelres) {
  uiRoot_ = FullScreenChild(root, "UI");
  eng::Node* uiRoot = uiRoot_;
  const auto barTemplate = [panelres](std::string_view name) {
    auto pfb = panelres ? panelres->LoadTemplate(name) : nullptr;
    // A missing archive and a missing template both end here with a logged error and a null
    // template, which is passed on to the bar's Create.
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
  hooks.showBanner = [this](bool show) {
    if (GameAdManager* ads = services_->ads()) ads->ShowBanner(show);
  };
  hooks.stopHint = [this] {
    if (hints_) hints_->StopHint();
  };
  hooks.hint = [this] {
    if (hints_) hints_->Hint();
  };
  bottomBar_ = UIBottomPanel::Create(*uiRoot, bottomPfb.get(), *layout_.Get(), app_.tweens(), hooks, BindLanguageTexts);
  if (UIBottomPanel* bar = bottomBar_.Get()) RevealBarNearBottomEdge(app_.input(), *bar);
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
  // `panels_` is used without a check and is built further down, after the manager that receives
  // this callback. The shell must therefore not be initialised before this function has made the
  // panels.
  services.initShell = [this](eng::Node& layerBase) {
    if (topBar_) topBar_->Init();
    panels_->InitShell(layerBase);
  };
  // The manager, the panels, the toast view and the theme panel all get this one binding, so their
  // templates receive their texts and join the layout in the same way.
  const auto bind = [adapters = adapters_.get()](eng::Node& root) {
    BindLanguageTexts(root);
    adapters->Adopt(root);
  };
  services.bindTemplate = bind;
  services.ads = services_->ads();
  ui_ = std::make_unique<UIManager>(*uiRoot_, app_.tweens(), app_.tasks(), services);

  // The opener has to exist before MakePanelHooks below, which takes its plain pointer at once.
  // The `openUrl` given to the platform services looks the member up at each call and so does not
  // depend on this order.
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
  services_->RegisterPanels(*ui_, [] {
    const GameController* gc = GameController::Instance();
    return gc && gc->OverSpaceOfTime_1h_FB();
  });
  adapters_->ui = ui_.get();
  PublishToastView(*ui_, assets_, bind);
  RegisterCoinPanels(*ui_, MakeCoinPanelsServices());

  BuildThemePanel(bind);

  CardInputServices input;
  // The hints are taken as a plain pointer here, so BuildHints must already have run.
  input.hints = hints_.get();
  input_ = std::make_unique<CardInput>(*game_, input);
  input_->Attach();
}

PanelHooks GameScene::MakePanelHooks() {
  // The panels are built before the controller, so the hooks that need it ask for the running one
  // when called and do nothing while there is none.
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
  // The argument is ignored, here and in `setOrientation` below: the layout is chosen from the
  // stored settings, so the new value must be stored before the hook is called.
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
  hooks.dealNumberText = [this] { return DealNumberLine(game_.get()); };
  hooks.playDealNumber = [this] {
    // The handle is filled in later, by BuildSolver, so it is read at the time of the call.
    if (SolverPlay* play = solverPlay_.Get()) play->OpenNumberEntry();
  };
  return hooks;
}

CoinPanelsServices GameScene::MakeCoinPanelsServices() {
  // Kept in a member because `coins` carries only a plain pointer to it, which the coin panels go
  // on using after this function returns.
  winAds_ = std::make_unique<PolicyWinPanelAds>(*services_);
  CoinPanelsServices coins;
  coins.data = &data_;
  coins.video = &rewardVideo();
  coins.ads = winAds_.get();
  coins.input = &app_.input();
  // Reads the game at the time of the call, so the panel shows the figures of the game just
  // played. The game is not checked and must exist by then.
  coins.figures = [this] { return WinFigures{game_->TimesSet(), game_->Moves(), game_->Scores()}; };
  // Through the controller, whose setters refresh the counters; the store until it exists.
  coins.coins = [this] { return data_.CoinCount(); };
  coins.setCoins = [this](int n) {
    if (auto* gc = GameController::Instance()) gc->SetCoinsCount(n); else data_.SetCoinCount(n);
  };
  coins.wands = [this] { return data_.MagicCount(); };
  coins.setWands = [this](int n) {
    if (auto* gc = GameController::Instance()) gc->SetMagicCount(n); else data_.SetMagicCount(n);
  };
  coins.useMagic = [] {
    if (auto* gc = GameController::Instance()) gc->UseMagic();
  };
  return coins;
}

WinAnimtionServices GameScene::MakeWinAnimtionServices() {
  WinAnimtionServices fx;
  fx.game = game_.get();
  fx.layer = ui_->LayerWinAni();
  fx.tasks = &app_.tasks();
  fx.screen = [&app = app_] { return app.ScreenSize(); };
  // The destructor takes the nodes down, and the layout controller with them, before it ends the
  // celebration. One that is still playing then gets layout 0 and scale 1 instead of following a
  // dead pointer.
  fx.layout = [layout = layout_] { return layout.Get() ? layout->CurrentLayout() : 0; };
  fx.layoutScale = [layout = layout_] { return layout.Get() ? layout->CurrentScale() : 1.0f; };
  // The style is read at each call, so a face asked for after the player changes the style already
  // has the new look.
  fx.face = [this](const Card& card) { return resources_->FaceSprite(card.Suit(), card.Number(), data_.SettingCardFront()); };
  fx.input = &app_.input();
  fx.layoutListeners = layout_.Get();
  fx.random = &eng::Random::Global().engine();
  return fx;
}

PlayServices GameScene::MakePlayServices() {
  // The effects draw on a layer of the UI manager and read the game, so both must exist before
  // this line.
  win_ = std::make_unique<GameWinPresentation>(*ui_, app_.tweens(), MakeWinAnimtionServices());
  PlayServices play;
  play.hints = hints_.get();
  play.sounds = adapters_.get();
  play.bottomBar = bottomBar_.Get();
  // The flow receives what the services hand back for the presentation, not `win_` itself, so a
  // win passes through the services on its way to the celebration.
  play.win = &services_->ReportingWins(*win_);
  play.layout = layout_.Get();
  play.input = &app_.input();
  // A service left out would be replaced by a silent default deep in the flow: say so now.
  for (std::string_view name : UnsetPlayServices(play))
    eng::LogError("GameScene: the play service \"" + std::string(name) + "\" is not wired");
  return play;
}

// The desktop's own sides of the phone's services where the scene's services left one unset
// (the ads when their node could not be built): no ads, no notifications, the window as the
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
  // BuildController sets no rotation, so in this scene the desktop one is what the controller
  // gets.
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
  services.ads = services_->ads();
  services.notification = &services_->notification();
  services.now = services_->Now();
  services.splashRt = options_.splashPicture;
  services.showBackground = [this](int index) {
    if (UIBackgroud* background = background_.Get()) background->SetBackground(index);
  };
  services.loadCardFront = [this](int style) { resources_->LoadCardFront(style); };
  // The last argument tells the shared routine which picture it receives: true for the background
  // here, false for the card back below.
  services.useUserBackground = [this](eng::SurfacePtr picture, eng::SurfacePtr thumbnail) {
    UseUserPicture(std::move(picture), std::move(thumbnail), true);
  };
  services.useUserCardBack = [this](eng::SurfacePtr picture, eng::SurfacePtr thumbnail) {
    UseUserPicture(std::move(picture), std::move(thumbnail), false);
  };
  // Comes before the check below, so that the services it fills in are not logged as unwired.
  WireDesktopServices(services);
  for (std::string_view name : UnsetControllerServices(services))
    eng::LogError("GameScene: the controller service \"" + std::string(name) + "\" is not wired");
  controller_ = node->AddComponent<GameController>(GameControllerSettings{}, services, MakePlayServices());
  BuildSolver(root);
  // A key goes to the first part that takes it: the number entry, then the keyboard play, then the
  // controller. The number entry is offered key presses only, so a release passes on to the other
  // two. Each part is looked up at the time of the key and may be absent.
  app_.on_key = [this](const SDL_KeyboardEvent& e) {
    if (SolverPlay* play = solverPlay_.Get(); play && e.type == SDL_KEYDOWN && play->OnEntryKey(e)) return;
    if (keyboard_ && keyboard_->OnKey(e)) return;
    if (GameController* controller = controller_.Get()) controller->OnKey(e);
  };
}

SolverWatch* GameScene::solverWatch() const { return solverWatch_.Get(); }
SolverPlay* GameScene::solverPlay() const { return solverPlay_.Get(); }

void GameScene::BuildSolver(eng::Node& root) {
  SolverPlayServices services;
  services.game = game_.get();
  services.data = &data_;
  services.input = &app_.input();
  services.message = [ui = ui_.get()](const std::string& key) {
    const LanguageManager* lm = LanguageManager::Instance();
    // Without a language manager the key itself is shown, so the player still gets a message.
    ui->ShowMessage(lm ? lm->GetString(key) : key);
  };
  const auto bind = [adapters = adapters_.get()](eng::Node& strip) {
    BindLanguageTexts(strip);
    adapters->Adopt(strip);
  };
  // First in the interface: above the table, below the bars and every panel.
  eng::Node* first = uiRoot_->Child(0);
  // AttachSolver fills `solverPlay_` through its last argument, so the handle is worth reading
  // only after this line. An interface without a first child gets no solver, and the users of both
  // handles check for that.
  solverWatch_ = first ? AttachSolver(*uiRoot_, *first, assets_, std::move(services), bind, &solverPlay_) : nullptr;
  eng::Node* focusLayer = FullScreenChild(root, "KeyFocusLayer");
  SolverPlay* play = solverPlay_.Get();
  WireNumberEntry(app_, solverPlay_);
  // Without a solver the keyboard play is given a null focus frame. It holds references to the
  // game and the UI manager, so it is made only after both.
  keyboard_ = std::make_unique<KeyboardPlay>(*game_, *ui_, app_.input(), play ? play->FocusFrame() : nullptr, *focusLayer,
                                             *uiRoot_);
}
