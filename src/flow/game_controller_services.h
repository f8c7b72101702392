#pragma once
// What the game controller and its dealing states ask of the rest of the game: the settings
// that come with the scene, the parts they call, and the small interfaces of parts that arrive
// later. Every interface has a null default that does nothing and, where something is missing
// that a player would notice, says so in the debug log once.
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets.h"
#include "engine/log.h"
#include "ui/bottom_bar.h"

namespace eng {
class App;
class Node;
}  // namespace eng

class AdaptiveController;
class DataManager;
class GameAdPolicy;
class ReturnNotification;
class ScreenRotation;
class UIManager;

// The language table as the start-up and the return notification use it.
class GameLanguage {
 public:
  virtual ~GameLanguage() = default;
  // Start-up: detects the system language and starts loading its table.
  virtual void InitLoadLanguange() = 0;
  // A table is loaded; the start-up waits for it.
  virtual bool HaveData() const = 0;
  // No table is loaded and none can be: the start-up goes on without one.
  virtual bool GaveUp() const { return false; }
  // Resume: loads another table when the system language changed meanwhile.
  virtual void CheakLanguangeChange() = 0;
  // Texts by key and by id; a missing one is logged and answers the empty text.
  virtual std::string GetString(std::string_view key) const = 0;
  virtual std::string GetString(int id) const = 0;
};

// No language table yet: the start-up does not wait, and every key stands for its own text.
class NoGameLanguage final : public GameLanguage {
 public:
  void InitLoadLanguange() override {
    eng::LogOnce(eng::LogLevel::Debug, "flow.no-language", "language: no language table here; keys stand for their texts");
  }
  bool HaveData() const override { return true; }
  void CheakLanguangeChange() override {}
  std::string GetString(std::string_view key) const override { return std::string(key); }
  std::string GetString(int id) const override { return "#" + std::to_string(id); }
};

// The bottom bar as the flow greys and reorders its buttons; the names the play states use.
using GameBottomBar = BottomBar;
using NullGameBottomBar = NullBottomBar;

// What the controller does with particular panels: the quit confirmation, the tutorial's page,
// the continue buttons the back key stands for, and the two counters. The panels implement it;
// the null default has none of these panels.
class ControllerPanels {
 public:
  virtual ~ControllerPanels() = default;
  // Prepares the confirmation panel (before it opens) with its text, asked again whenever the
  // language changes while it is open, and its yes action.
  virtual void PrepareConfirm(std::function<std::string()> text, std::function<void()> onYes) = 0;
  // The tutorial panel shows its last page, or there is no tutorial holding the back key.
  virtual bool TutorialOnLastPage() const = 0;
  // Acts as the win panel's continue button; false when there is no win panel code, and the
  // controller then just closes the top panel.
  virtual bool WinContinue() = 0;
  // Acts as the get-coins panel's button; false likewise.
  virtual bool GetCoinClick() = 0;
  // Shows a new coin or wand count in its counter panel.
  virtual void RefreshCoinCount(int coins) = 0;
  virtual void RefreshMagicCount(int wands) = 0;
};

class NullControllerPanels final : public ControllerPanels {
 public:
  void PrepareConfirm(std::function<std::string()>, std::function<void()>) override {
    eng::LogOnce(eng::LogLevel::Debug, "flow.no-confirm", "panels: no confirmation panel code yet; the quit question has no text");
  }
  bool TutorialOnLastPage() const override { return true; }
  bool WinContinue() override { return false; }
  bool GetCoinClick() override { return false; }
  void RefreshCoinCount(int) override {}
  void RefreshMagicCount(int) override {}
};

// The sounds of the deal and the master volume the sound setting drives.
class GameAudio {
 public:
  virtual ~GameAudio() = default;
  virtual void SetMasterVolume(float volume) = 0;
  // The deal sound, once at the start of each animated deal.
  virtual void PlayDealSound() = 0;
};

class NullGameAudio final : public GameAudio {
 public:
  void SetMasterVolume(float) override {}
  void PlayDealSound() override {
    eng::LogOnce(eng::LogLevel::Debug, "flow.no-audio", "audio: no sound manager here; the deal is silent");
  }
};

// Values that come with the scene.
struct GameControllerSettings {
  int targetFrameRate = 60;
  float panelAniTime = 0.3f;
  float cardFlipTime = 0.2f;
  float cardRotateTime = 0.3f;
  float cardMoveTime = 0.3f;
  float hintCardMoveTime = 0.5f;
  // The whole initial deal: 30 cards leave at equal intervals, the last lands at this time.
  float sendCardTime = 1.6f;
  std::string appName = "Marrowfin";
  std::string msgKey = "点我进入游戏！";
  std::string tickerKey = "回来玩纸牌吧";
};

// The parts the controller calls. Each must outlive the controller; a missing one is replaced by
// its null or desktop default (the preference data by DataManager::Instance()).
struct GameControllerServices {
  // Frame rate, the back key, full screen and quitting; none: none of these.
  eng::App* app = nullptr;
  DataManager* data = nullptr;
  UIManager* ui = nullptr;
  AdaptiveController* layout = nullptr;
  GameLanguage* language = nullptr;
  GameBottomBar* bottomBar = nullptr;
  ControllerPanels* panels = nullptr;
  GameAudio* audio = nullptr;
  GameAdPolicy* ads = nullptr;
  ReturnNotification* notification = nullptr;
  ScreenRotation* rotation = nullptr;
  // Shows table background `index` (the background's SetBackground); none: skipped.
  std::function<void(int index)> showBackground;
  // Loads card face style `style` (the catalogue's LoadCardFront); none: skipped.
  std::function<void(int style)> loadCardFront;
  // Take the player's own background (with the theme panel's thumbnail of it, when made) and
  // card-back pictures read at start-up; none: the pictures are not read.
  std::function<void(eng::SurfacePtr picture, eng::SurfacePtr thumbnail)> useUserBackground;
  std::function<void(eng::SurfacePtr picture, eng::SurfacePtr thumbnail)> useUserCardBack;
  // The private files folder holding the player's own pictures.
  std::filesystem::path filesDir;
  // Leaves for the home screen, the quit confirmation's yes; none: the app quits (saving).
  std::function<void()> homeQuit;
  // The splash picture; its parent is the splash, destroyed when the table is ready.
  eng::Node* splashRt = nullptr;
  // Objects switched on when the splash closes.
  std::vector<eng::Node*> behaviours;
  // The wall clock of the launch times; none: the system clock.
  std::function<std::chrono::system_clock::time_point()> now;
};

// The services the controller calls that `services` leaves unset (each would fall back to its
// null or desktop default without a word); the production wiring logs each at start-up.
std::vector<std::string_view> UnsetControllerServices(const GameControllerServices& services);
