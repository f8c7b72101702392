// Random legal play on many deals at each difficulty: the table stays sound after every step, its
// log text replays to the same table, and undoing every record brings back the deal.
#include <gtest/gtest.h>

#include <random>

#include "core/deal_order.h"
#include "engine/clock.h"
#include "table_fixture.h"

namespace {

using table_fixture::RandomPlayer;
using table_fixture::Snap;
using table_fixture::Violations;

constexpr int kDealsPerDifficulty = 40;
constexpr int kStepsPerDeal = 250;

struct PlayedGame {
  DealOrder order;
  ActionLog log;
};

// The played and the replayed table both start through here, and must get the same difficulty and
// order for the log to fit.
void Deal(TableModel& table, int difficulty, const DealOrder& order) {
  table.SetCardsSuit(difficulty);
  table.SetCardsToHeapForInit(order);
}

class TablePropertyTest : public testing::TestWithParam<int> {};

TEST_P(TablePropertyTest, RandomPlayKeepsTheTableSoundAndItsLogReplaysAndUndoes) {
  const int difficulty = GetParam();
  for (int deal = 0; deal < kDealsPerDifficulty; ++deal) {
    SCOPED_TRACE("difficulty " + std::to_string(difficulty) + ", deal " + std::to_string(deal));
    // Deal numbers stay below 1000, so no two difficulties share a seed: difficulty 2, deal 7
    // gives 2007.
    const unsigned seed = 1000u * static_cast<unsigned>(difficulty) + static_cast<unsigned>(deal);
    eng::Random dealer(seed);
    std::mt19937 rng(seed);
    const DealOrder order = ShuffledDealOrder(dealer);

    TableModel played;
    Deal(played, difficulty, order);
    const auto dealt = Snap(played);
    ActionLog log;
    RandomPlayer player(played, rng, log);
    // Step runs in the condition, so the body sees a log with at least one record and log.back()
    // is valid.
    for (int step = 0; step < kStepsPerDeal && player.Step(); ++step) {
      const std::string violations = Violations(played);
      ASSERT_EQ(violations, "") << "after step " << step << ", last record " << log.back()->ToData();
    }

    const std::string text = GetUndoInfoStr(log);
    std::optional<ActionLog> read = ReadUndoInfo(text);
    ASSERT_TRUE(read.has_value());
    // Writing the parsed log again must give the same text, which exposes anything changed or
    // dropped in reading.
    ASSERT_EQ(GetUndoInfoStr(*read), text);
    TableModel replayed;
    Deal(replayed, difficulty, order);
    for (const auto& action : *read) ASSERT_TRUE(action->Redo(replayed)) << action->ToData();
    EXPECT_EQ(Snap(replayed), Snap(played));

    // Newest first, because a record is undone on the table it left behind. The replay above used
    // its own table, so played still stands at the end of the log.
    for (auto it = log.rbegin(); it != log.rend(); ++it) {
      ASSERT_TRUE((*it)->UndoModel(played)) << "undo of " << (*it)->ToData();
      ASSERT_EQ(Violations(played), "") << "after undoing " << (*it)->ToData();
    }
    EXPECT_EQ(Snap(played), dealt);
  }
}

INSTANTIATE_TEST_SUITE_P(EachDifficulty, TablePropertyTest, testing::Values(0, 1, 2));

}  // namespace
