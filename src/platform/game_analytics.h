#pragma once
// The analytics events the table sends. The analytics façade implements it; the null default
// sends nothing.

class GameAnalytics {
 public:
  virtual ~GameAnalytics() = default;
  // A game in play was abandoned for a new deal; called before the table clears its counters.
  virtual void OnLoseEvent() = 0;
};

class NullGameAnalytics final : public GameAnalytics {
 public:
  void OnLoseEvent() override {}
};
