#pragma once
// The analytics events at the end of every game: "game-state-1" with the player's settings and
// "game-state-2" with the table's look and the course of the game, each with its parameters in a
// fixed order, handed to an analytics client. A win sends both with "win" "True"; a game
// abandoned for a new deal sends both with "False".
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/game_analytics.h"

class DataManager;

// Parameters in the order they are sent.
using AnalyticsParameters = std::vector<std::pair<std::string, std::string>>;

class AnalyticsClient {
 public:
  virtual ~AnalyticsClient() = default;
  // Copies what it needs before it returns.
  virtual void LogEvent(const std::string& name, const AnalyticsParameters& parameters) = 0;
};

// What the events read of the game besides the stored settings.
struct AnalyticsSources {
  // Must outlive the façade.
  const DataManager* data = nullptr;
  // The screen is wider than high.
  std::function<bool()> landscape;
  // The game's undo and hint counts.
  std::function<int()> undoCount;
  std::function<int()> hintCount;
};

class MyAnalytics final : public GameAnalytics {
 public:
  // `client` must outlive the façade.
  MyAnalytics(AnalyticsClient& client, AnalyticsSources sources);

  void OnWinEvent();
  void OnLoseEvent() override;
  void FLGameState1Event();
  void FLGameState2Event(bool win);
  void LogEvent(const std::string& event, const AnalyticsParameters& parameters);
  void LogEvent(const std::string& event) { LogEvent(event, {}); }

  // The parameters of each event as they would be sent now.
  AnalyticsParameters GameState1() const;
  AnalyticsParameters GameState2(bool win) const;

 private:
  AnalyticsClient& client_;
  AnalyticsSources sources_;
  AnalyticsParameters dic;
};

// The desktop's client: one JSON line per event ({"time": ISO-8601 UTC, "name": …, "parameters":
// [[key, value], …]} in order) appended to a file and flushed; at 1 MiB the file becomes
// "<name>.1" (one older file kept) and a new one is begun. A file that cannot be written is
// logged once and the events are dropped.
class JsonLinesAnalytics final : public AnalyticsClient {
 public:
  static constexpr std::uintmax_t kRotateBytes = 1024 * 1024;
  explicit JsonLinesAnalytics(std::filesystem::path file,
                              std::function<std::chrono::system_clock::time_point()> now = {});
  void LogEvent(const std::string& name, const AnalyticsParameters& parameters) override;

  // The line written for one event at `at`.
  static std::string Line(std::chrono::system_clock::time_point at, const std::string& name,
                          const AnalyticsParameters& parameters);

 private:
  void RotateIfFull();
  std::filesystem::path file_;
  std::function<std::chrono::system_clock::time_point()> now_;
  bool failed_ = false;
};
