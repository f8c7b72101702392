/*
 * Formats the statistics records as text and keeps one column per difficulty. A refresh takes the
 * record from the DataManager, stores its new column and then tells the listener, if one is set.
 */
#include "data/statistic_texts.h"

#include <fmt/format.h>

#include <cstdlib>

std::string WonText(int won, float rate) { return fmt::format("{}({:.2f}%)", won, rate); }

std::string TimeText(int seconds) {
  // Widened first, because the magnitude of the lowest int does not fit an int. 125 gives "2:05",
  // and -5 gives "-0:05".
  const long long magnitude = std::llabs(static_cast<long long>(seconds));
  return fmt::format("{}{}:{:02}", seconds < 0 ? "-" : "", magnitude / 60, magnitude % 60);
}

StatisticColumn StatisticText(const DataManager::Statistics& r) {
  return {WonText(r.GameWon(), r.GameWonRate()),
          std::to_string(r.GameLost()),
          TimeText(r.GameSWT()),
          TimeText(r.GameLWT()),
          TimeText(r.GameAWT()),
          std::to_string(r.GameFWM()),
          std::to_string(r.GameMWM()),
          std::to_string(r.GameWWU()),
          std::to_string(r.HightestScore())};
}

void StatisticTexts::UpdateStatisticText(int difficulty) {
  const DataManager::Statistics* record = data_.StatisticsOf(difficulty);
  // A null record also keeps a bad index away from the array access below.
  if (!record) return;
  StatisticColumn& column = columns_[static_cast<size_t>(difficulty)];
  column = StatisticText(*record);
  if (listener_) listener_(difficulty, column);
}

const StatisticColumn& StatisticTexts::Column(int difficulty) const {
  static const StatisticColumn kNone;
  if (difficulty < 0 || difficulty >= DataManager::kStatisticsCount) return kNone;
  return columns_[static_cast<size_t>(difficulty)];
}

void StatisticTexts::ResetStatistic() {
  for (int d = 0; d < DataManager::kStatisticsCount; ++d) {
    // The record is reset first, since the refresh reads its figures.
    data_.statistics()[static_cast<size_t>(d)].Reset();
    UpdateStatisticText(d);
  }
}
