#pragma once
// Builds the game scene on a running app and owns what the scene's objects do not: the locale and
// the language manager, the catalogue, the stored card styles, the table, the panel manager and
// the game's panels, the URL opener, the card input and the adapters that join them. Tearing the
// object down takes the scene's published instances with it, so every test builds a fresh one.
//
// The tree under the screen's root:
//   Adaptive       the layout controller (AdaptiveController) and its layout profiles
//   Audio          the sound players (AudioManager)
//   Background     the table background (UIBackgroud), catching taps on empty table
//   Table          the piles and the front layer of the cards (Game)
//   UI             the bars, then the panel manager's layers
//   Controller     the game controller
//   Ads            the ad policy and its views (house video, cross-promotion, loading cover),
//                  drawn above everything; the region lookup's node beneath it
//   DelayManager   the delayed-call service, on a node of its own made the first time it is asked
//                  for (at the latest when the controller is built)
//   Loading        the start picture, when one is given, kept last until the table is ready
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/handle.h"
#include "engine/surface.h"
#include "ui/panel_hooks.h"

namespace eng {
class App;
class Archive;
class Assets;
class Audio;
class Node;
}  // namespace eng

class AdaptiveController;
class CardInput;
class CheckedCardStyles;
class DataManager;
class GamePanels;
class GameServices;
class RewardVideo;
class GameHints;
class MagicPanels;
class WinPresentation;
class RewardVideo;
class WinPanelAds;
struct CoinPanelsServices;
struct WinAnimtionServices;
class GameAdPolicy;
class ReturnNotification;
class ScreenRotation;
struct GameControllerServices;
class UrlOpener;
class Game;
struct PlayServices;
class GameController;
class Gallery;
class RewardVideo;
class LanguageManager;
class ManagedLanguage;
class ResoucesManager;
class KeyboardPlay;
class SolverPlay;
class SolverWatch;
class SystemLocale;
class UIBackgroud;
class UIBottomPanel;
class UIManager;
class UITopPanel;

struct GameSceneOptions {
  // Overrides the process locale: CODE or CODE_COUNTRY; empty follows the system.
  std::string language;
  // The private files folder (the player's own pictures).
  std::filesystem::path filesDir;
  // The rewarded videos the theme panel offers when coins are short (must outlive the scene);
  // none: the scene's own (the ad policy's house videos).
  RewardVideo* rewardVideo = nullptr;
  // The start picture already on screen (see LoadingScene); the scene keeps it above everything
  // it builds and the controller closes it when the table is ready. Null: no start picture.
  eng::Node* splashPicture = nullptr;
  // The picture chooser (must outlive the scene); none: the desktop's, or none at all headless.
  Gallery* gallery = nullptr;
};

class GameScene {
 public:
  // `app`, `assets`, `data` and `audio` (may be null: silent) must outlive the scene.
  GameScene(eng::App& app, eng::Assets& assets, DataManager& data, eng::Audio* audio, GameSceneOptions options);
  ~GameScene();
  GameScene(const GameScene&) = delete;
  GameScene& operator=(const GameScene&) = delete;

  Game& game() const { return *game_; }
  // A file dropped on the window: taken as an own picture while the theme panel is open.
  void DropFile(const std::string& file);
  // Files dropped so far, and whether the theme panel is still taking a picture.
  int DroppedFiles() const { return droppedFiles_; }
  bool TakingPicture() const;
  GameController& controller() const;
  UIManager& ui() const { return *ui_; }
  AdaptiveController& layout() const;
  // The solver's background check of the table; none when it could not be built.
  SolverWatch* solverWatch() const;
  // The keyboard's play and the solver's strip (tests and the scripted mode look at them).
  KeyboardPlay* keyboard() const { return keyboard_.get(); }
  SolverPlay* solverPlay() const;
  // The ads, analytics, rating prompt, region lookup and notification of this scene.
  GameServices& services() const { return *services_; }
  // The rewarded videos, for the panels that offer them: the options' when given, else the ad
  // policy's.
  RewardVideo& rewardVideo() const;
  GameHints* hints() const { return hints_.get(); }
  MagicPanels* magic() const { return magic_.get(); }
  // The bars, or null while not built.
  const UITopPanel* topBar() const;
  const UIBottomPanel* bottomBar() const;

 private:
  class Adapters;
  void BuildLayout(eng::Node& root);
  void BuildServices(eng::Node& root);
  // Card pictures are kept only at the detail the current card size needs, and taken again
  // when a layout change makes the cards larger.
  void KeepCardPicturesAtCardSize();
  static constexpr int kCardDetailPriority = 110;
  void BuildTable(eng::Node& root);
  void BuildBars(eng::Node& root, eng::Archive* panelres);
  void BuildGame();
  void BuildPanels();
  PanelHooks MakePanelHooks();
  void BuildController(eng::Node& root);
  // The solver's check, notice, finish button and winnable deals (flow/solver_play.h).
  void BuildSolver(eng::Node& root);
  void WireDesktopServices(GameControllerServices& services);
  PlayServices MakePlayServices();
  // The hints on the table (after the table is built) and the wand's panels and button (after
  // the panel manager).
  void BuildHints();
  void BuildMagic();
  // The theme panel and the start-up load of the player's own pictures (game_scene_theme.cpp).
  void BuildThemePanel(std::function<void(eng::Node& root)> bindTemplate);
  void UseUserPicture(eng::SurfacePtr picture, eng::SurfacePtr thumbnail, bool background);
  CoinPanelsServices MakeCoinPanelsServices();
  WinAnimtionServices MakeWinAnimtionServices();

  eng::App& app_;
  eng::Assets& assets_;
  DataManager& data_;
  GameSceneOptions options_;
  std::unique_ptr<SystemLocale> locale_;
  std::unique_ptr<LanguageManager> language_;
  std::unique_ptr<ManagedLanguage> managedLanguage_;
  std::unique_ptr<ResoucesManager> resources_;
  // The stored card choices as the cards draw them (over data_ and resources_).
  std::unique_ptr<CheckedCardStyles> cardStyles_;
  std::unique_ptr<Adapters> adapters_;
  std::unique_ptr<GameServices> services_;
  std::unique_ptr<Game> game_;
  std::unique_ptr<UIManager> ui_;
  std::unique_ptr<UrlOpener> urls_;
  std::unique_ptr<GamePanels> panels_;
  std::unique_ptr<CardInput> input_;
  std::unique_ptr<GameHints> hints_;
  std::unique_ptr<MagicPanels> magic_;
  // The win flow's presentation.
  std::unique_ptr<WinPresentation> win_;
  // The win panel's two interstitial chances, on the ad policy.
  std::unique_ptr<WinPanelAds> winAds_;
  std::unique_ptr<Gallery> gallery_;
  std::unique_ptr<GameAdPolicy> desktopAds_;
  std::unique_ptr<ReturnNotification> desktopNotification_;
  std::unique_ptr<ScreenRotation> desktopRotation_;
  // Owned by their nodes, which may go before this object does.
  eng::Handle<AdaptiveController> layout_;
  eng::Handle<UIBackgroud> background_;
  eng::Handle<UITopPanel> topBar_;
  eng::Handle<UIBottomPanel> bottomBar_;
  eng::Handle<GameController> controller_;
  eng::Handle<SolverWatch> solverWatch_;
  eng::Handle<SolverPlay> solverPlay_;
  std::unique_ptr<KeyboardPlay> keyboard_;
  eng::Node* tableNode_ = nullptr;
  eng::Node* uiRoot_ = nullptr;
  int droppedFiles_ = 0;
};
