#pragma once
// The per-difficulty statistics as the table updates them when a game in play is abandoned. The
// statistics records implement it; the null default counts nothing.

class GameStatistics {
 public:
  virtual ~GameStatistics() = default;
  // Counts one lost game for the difficulty index the abandoned game was played at. Must accept
  // any index, including difficulties that keep no record.
  virtual void AddGameLost(int difficulty) = 0;
};

class NullGameStatistics final : public GameStatistics {
 public:
  void AddGameLost(int) override {}
};
