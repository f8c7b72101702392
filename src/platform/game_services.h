#pragma once
// The game scene's services: the ad policy (GameAdManager over the desktop's house provider, on
// a node "Ads" drawn above the interface), the analytics with its JSON-lines file, the rating
// prompt's panels, the region lookup, the return notification and the clock the cool-downs
// read. The scene builds one, hands its parts to the table, the panel manager and the
// controller, and publishes the rewarded videos to the panels that offer them.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/handle.h"
#include "platform/app_links.h"
#include "platform/reward_video.h"
#include "platform/user_info.h"
#include "play/play_services.h"

namespace eng {
class Assets;
class Clock;
class Node;
class TweenManager;
}  // namespace eng

class AdaptiveLayout;
class DataManager;
class GameAdManager;
class GameAnalytics;
class HouseAdProvider;
class JsonLinesAnalytics;
class MyAnalytics;
class ReturnNotification;
class RewardVideo;
class SystemLocale;
class UIManager;
class HttpGetter;

struct GameServicesSetup {
  // All must outlive the services.
  eng::Node* root = nullptr;  // the screen's root: the "Ads" node is built beneath it
  eng::Assets* assets = nullptr;
  DataManager* data = nullptr;
  const SystemLocale* locale = nullptr;
  AdaptiveLayout* layout = nullptr;
  eng::TweenManager* tweens = nullptr;
  std::function<eng::Vec2()> screenSize;
  std::function<bool(const std::string& url)> openUrl;
  AppLinks links;
  // The data folder, where "analytics.jsonl" is written; empty: no analytics file.
  std::filesystem::path dataDir;
  // The game's undo and hint counts for the analytics.
  std::function<int()> undoCount, hintCount;
  // A headless run schedules no desktop notifications.
  bool headless = false;
  // The frame clock of a fixed-step run, which the services' clock then follows; none: the
  // system clock. Must outlive the services.
  const eng::Clock* frameClock = nullptr;
};

// The wall clock the ad cool-downs and the rating prompt's hour read, which the scripted mode
// can move forward. In a fixed-step run it runs with the frames (the system time at its start
// plus the frame clock's time), so tests and scripted runs repeat exactly.
class ServiceClock {
 public:
  explicit ServiceClock(const eng::Clock* frames = nullptr);
  std::chrono::system_clock::time_point Now() const;
  void Advance(std::chrono::milliseconds by) { offset_ += by; }

 private:
  const eng::Clock* frames_;
  std::chrono::system_clock::time_point start_;
  std::chrono::milliseconds offset_{0};
};

class GameServices {
 public:
  explicit GameServices(GameServicesSetup setup);
  ~GameServices();
  GameServices(const GameServices&) = delete;
  GameServices& operator=(const GameServices&) = delete;

  // The ad policy; none when its node could not be built.
  GameAdManager* ads() const;
  // The ad policy's rewarded videos, or none that are ever loaded.
  RewardVideo& rewardVideo() const;
  GameAnalytics& analytics() const;
  ReturnNotification& notification() const;
  const ServiceClock& clock() const { return clock_; }
  std::function<std::chrono::system_clock::time_point()> Now() const;
  // Moves the clock forward (the scripted mode's "clock").
  void AdvanceClock(double seconds);

  // The win state's report goes to the analytics too, then to `inner`.
  WinPresentation& ReportingWins(WinPresentation& inner);
  // Registers the rating prompt's three panels with the panel manager. `hourSinceFirstLaunch`
  // answers the prompt's one-hour rule.
  void RegisterPanels(UIManager& ui, std::function<bool()> hourSinceFirstLaunch);
  // Puts the "Ads" node above everything built after it.
  void RaiseAdsLayer();

  // {"interstitial": bool, "video": bool, "videoSecondsLeft": n}: what the scripted mode shows.
  nlohmann::json AdsState() const;

 private:
  class ReportingWinPresentation;

  GameServicesSetup setup_;
  ServiceClock clock_;
  std::unique_ptr<JsonLinesAnalytics> analyticsFile_;
  std::unique_ptr<MyAnalytics> analytics_;
  std::unique_ptr<ReturnNotification> notification_;
  std::unique_ptr<HttpGetter> http_;
  UserInfoServices userInfo_;
  std::unique_ptr<ReportingWinPresentation> wins_;
  eng::Handle<eng::Node> adsNode_;
  eng::Handle<GameAdManager> ads_;
  HouseAdProvider* house_ = nullptr;  // owned by the ad policy
  mutable NullRewardVideo noVideos_;
};
