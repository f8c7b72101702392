/*
 * Drives DataManager's per-difficulty records and checks the outcome in the preference store
 * itself, so that both the arithmetic and the writing are covered. The fixture gives each test a
 * store of its own; wins and losses go in through a record or through DataManager, and the figures
 * come back as nine integers ordered like kBaseKeys. The later tests turn such figures into
 * display text, first form by form and then through StatisticTexts, whose columns stay blank until
 * they are refreshed.
 */
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "data/data_manager.h"
#include "data/statistic_texts.h"
#include "engine/log.h"
#include "engine/pref_store.h"
#include "support/harness.h"

namespace {

// The spelling has to match the stored keys exactly: a key that is not found reads as 0 in Stored,
// so a spelling changed here alone would look like a lost figure.
const char* const kBaseKeys[] = {"GAMES_WON",          "GAMES_LOST",        "SHORTEST_WINNGING_TIME",
                                 "LONGEST_WINNGING_TIME", "AVERAGE_WINNGING_TIME", "FREWETS_WINNING_MOVES",
                                 "MOST_WINNING_MOVES", "WINS_WITHOUT_UNDO", "HIGHTEST_SCORE"};

// The nine stored figures of one difficulty, in the order of kBaseKeys.
using Figures = std::vector<int>;

class StatisticsTest : public ::testing::Test {
 protected:
  StatisticsTest() : store_(eng::PrefStore::Open(dir_.path() / "prefs.db")), data_(*store_) {}

  Figures Stored(int difficulty) const {
    Figures figures;
    for (const char* base : kBaseKeys) figures.push_back(store_->GetInt(base + std::to_string(difficulty), 0));
    return figures;
  }

  void Store(int difficulty, const Figures& figures) {
    // Writes one key per entry given, so a list longer than kBaseKeys would index past its end.
    for (size_t i = 0; i < figures.size(); ++i) store_->SetInt(kBaseKeys[i] + std::to_string(difficulty), figures[i]);
  }

  // Declaration order matters: the store is opened inside the directory and data_ refers to the
  // store, so they are built in this order and destroyed in reverse.
  testing_support::TempDir dir_;
  std::unique_ptr<eng::PrefStore> store_;
  DataManager data_;
};

struct Win {
  float time;
  int moves;
  bool usedUndo;
  int score;
  Figures after;  // won, lost, shortest, longest, average, fewest, most, without undo, best score
};

TEST_F(StatisticsTest, WinsUpdateEveryFigure) {
  // The rows build on each other. Times drop their fraction, and so does the average: (95 + 60) /
  // 2 gives 77, then (77 * 2 + 200) / 3 gives 118. A win with undo leaves the eighth figure alone.
  const Win wins[] = {
      {95.8f, 120, false, 700, {1, 0, 95, 95, 95, 120, 120, 1, 700}},
      {60.0f, 150, true, 600, {2, 0, 60, 95, 77, 120, 150, 1, 700}},
      {200.9f, 100, false, 900, {3, 0, 60, 200, 118, 100, 150, 2, 900}},
      {118.0f, 130, true, 900, {4, 0, 60, 200, 118, 100, 150, 2, 900}},
  };
  DataManager::Statistics& record = data_.statistics()[1];
  for (const Win& w : wins) {
    record.AddWin(w.time, w.moves, w.usedUndo, w.score);
    EXPECT_EQ(Stored(1), w.after) << "after the win in " << w.time << " s";
  }
  EXPECT_EQ(Stored(0), Figures(9, 0));
  EXPECT_EQ(Stored(2), Figures(9, 0));
}

TEST_F(StatisticsTest, StoredFiguresThatCannotBeTrueDoNotBreakTheUpdate) {
  struct Case {
    const char* name;
    Figures before;
    float time;
    Figures after;
  };
  // With no wins counted, the old average of 50 carries no weight and the first win sets shortest
  // and longest, even over a stored 0. At INT_MAX wins the count cannot grow, yet the other
  // figures still update.
  const Case cases[] = {
      {"negative wins count as none", {-1, 0, 0, 0, 50, 0, 0, 0, 0}, 30, {1, 0, 30, 30, 30, 10, 10, 1, 5}},
      {"the largest count stays", {INT_MAX, 0, 10, 90, 90, 10, 90, 7, 5}, 90,
       {INT_MAX, 0, 10, 90, 90, 10, 90, 8, 5}},
      {"a time beyond any int", {0, 0, 0, 0, 0, 0, 0, 0, 0}, 1e12f, {1, 0, INT_MAX, INT_MAX, INT_MAX, 10, 10, 1, 5}},
      {"a time that is not a number", {0, 0, 0, 0, 0, 0, 0, 0, 0}, std::numeric_limits<float>::quiet_NaN(),
       {1, 0, 0, 0, 0, 10, 10, 1, 5}},
  };
  for (const Case& c : cases) {
    // The store changes after data_ was built, so the expected figures come out only if AddWin
    // works from the values stored at the time of the call.
    Store(0, c.before);
    data_.statistics()[0].AddWin(c.time, 10, false, 5);
    EXPECT_EQ(Stored(0), c.after) << c.name;
  }
}

TEST_F(StatisticsTest, RecordWinUsesTheGameOnTheTable) {
  data_.SetGameDifficult(2);
  data_.SetIsUndo(true);
  data_.RecordWin(42.5f, 80, 650);
  EXPECT_EQ(Stored(2), (Figures{1, 0, 42, 42, 42, 80, 80, 0, 650}));
  EXPECT_EQ(Stored(0), Figures(9, 0));

  // One past the last record: the win must be logged and must create no key.
  data_.SetGameDifficult(3);
  eng::LogCapture log;
  data_.RecordWin(42.5f, 80, 650);
  EXPECT_TRUE(log.Contains("difficulty 3"));
  EXPECT_FALSE(store_->HasKey("GAMES_WON3"));
}

TEST_F(StatisticsTest, LostGamesCountPerDifficulty) {
  for (int d : {0, 1, 1, 2, 2, 2}) data_.AddGameLost(d);
  EXPECT_EQ(store_->GetInt("GAMES_LOST0"), 1);
  EXPECT_EQ(store_->GetInt("GAMES_LOST1"), 2);
  EXPECT_EQ(store_->GetInt("GAMES_LOST2"), 3);
  eng::LogCapture log;
  data_.AddGameLost(3);
  data_.AddGameLost(-1);
  EXPECT_EQ(log.Count("has no statistics record"), 2u);
  EXPECT_FALSE(store_->HasKey("GAMES_LOST3"));
  EXPECT_FALSE(store_->HasKey("GAMES_LOST-1"));
}

TEST(StatisticTextForms, WonText) {
  struct Case {
    int won, lost;
    const char* text;
  };
  // The rate is won / (won + lost), so 3 of 7 gives 42.86%. A sum of zero, from 0 and 0 or from 1
  // and -1, has to give 0.00% instead of a division by zero.
  const Case cases[] = {
      {3, 4, "3(42.86%)"}, {0, 0, "0(0.00%)"},   {0, 5, "0(0.00%)"},
      {1, 0, "1(100.00%)"}, {2, 1, "2(66.67%)"}, {1, -1, "1(0.00%)"},
  };
  testing_support::TempDir dir;
  auto store = eng::PrefStore::Open(dir.path() / "prefs.db");
  DataManager::Statistics record(*store, 0);
  for (const Case& c : cases) {
    record.SetGameWon(c.won);
    record.SetGameLost(c.lost);
    EXPECT_EQ(WonText(record.GameWon(), record.GameWonRate()), c.text) << c.won << " won, " << c.lost << " lost";
  }
}

TEST(StatisticTextForms, TimeText) {
  // Minutes do not roll over into hours. INT_MIN is the hard case: its magnitude, 2147483648 =
  // 35791394 * 60 + 8, does not fit an int, so it cannot simply be negated.
  const std::pair<int, const char*> cases[] = {
      {125, "2:05"}, {0, "0:00"}, {59, "0:59"}, {60, "1:00"}, {3600, "60:00"}, {-5, "-0:05"}, {INT_MIN, "-35791394:08"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(TimeText(seconds), text) << seconds;
}

TEST_F(StatisticsTest, ColumnShowsEveryFigure) {
  Store(1, {3, 4, 65, 125, 95, 110, 140, 2, 812});
  StatisticTexts texts(data_);
  texts.UpdateStatisticText(1);
  EXPECT_EQ(texts.Column(1), (StatisticColumn{"3(42.86%)", "4", "1:05", "2:05", "1:35", "110", "140", "2", "812"}));
  EXPECT_EQ(texts.Column(0), StatisticColumn{}) << "not refreshed";
}

TEST_F(StatisticsTest, ResetZeroesEveryRecordAndRefreshesItsColumn) {
  for (int d = 0; d < 3; ++d) Store(d, {3, 4, 65, 125, 95, 110, 140, 2, 812});
  StatisticTexts texts(data_);
  std::vector<int> refreshed;
  texts.SetListener([&](int d, const StatisticColumn&) { refreshed.push_back(d); });
  texts.ResetStatistic();
  EXPECT_EQ(refreshed, (std::vector<int>{0, 1, 2}));
  // A reset column shows zeros as text, unlike the blank column of a difficulty that was never
  // refreshed.
  const StatisticColumn zero{"0(0.00%)", "0", "0:00", "0:00", "0:00", "0", "0", "0", "0"};
  for (int d = 0; d < 3; ++d) {
    EXPECT_EQ(Stored(d), Figures(9, 0)) << d;
    EXPECT_EQ(texts.Column(d), zero) << d;
  }
}

}  // namespace
