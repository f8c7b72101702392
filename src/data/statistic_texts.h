#pragma once
// The statistics panel's texts, one column per difficulty, kept apart from its widgets: the
// panel binds its text widgets to the columns and redraws them when told.
#include <array>
#include <functional>
#include <string>

#include "data/data_manager.h"

// The nine texts of one difficulty, in the panel's order.
struct StatisticColumn {
  std::string won;       // "3(42.86%)": wins and the won rate with two decimals
  std::string lost;
  std::string shortest;  // times as minutes, a colon and two-digit seconds: "2:05"
  std::string longest;
  std::string average;
  std::string fewestMoves;
  std::string mostMoves;
  std::string winsWithoutUndo;
  std::string highestScore;

  bool operator==(const StatisticColumn&) const = default;
};

// "{won}({rate:0.00}%)".
std::string WonText(int won, float rate);
// Whole seconds as "m:ss"; a negative figure keeps its sign in front ("-0:05").
std::string TimeText(int seconds);
StatisticColumn StatisticText(const DataManager::Statistics& record);

class StatisticTexts {
 public:
  // Called after a difficulty's column was refreshed.
  using Listener = std::function<void(int difficulty, const StatisticColumn& column)>;

  // `data` must outlive the texts.
  explicit StatisticTexts(DataManager& data) : data_(data) {}

  void SetListener(Listener listener) { listener_ = std::move(listener); }
  // Refreshes the column of `difficulty` from its record; an index without a record is ignored.
  void UpdateStatisticText(int difficulty);
  // Every difficulty in order: sets the nine figures to 0 and refreshes its column.
  void ResetStatistic();
  // The column of `difficulty`; an empty column for an index without a record.
  const StatisticColumn& Column(int difficulty) const;

 private:
  DataManager& data_;
  std::array<StatisticColumn, DataManager::kStatisticsCount> columns_;
  Listener listener_;
};
