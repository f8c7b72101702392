// A whole game won through the scripted mode at each difficulty: a crafted deal that 42 moves and
// the three stock deals win, the final score with its time bonus, the statistics, the win panel's
// figures, the award landing in the stored balance (and there after a restart) and the new-game
// panel at the end.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "game_script_run.h"
#include "support/harness.h"

namespace {

using nlohmann::json;

std::vector<json> RunScript(const std::filesystem::path& dataDir, const std::string& script) {
  return RunGameScript(dataDir, script, "--seed 3");
}

int C(int run, int rank) { return 6 * run + rank; }

// Runs 0 to 2 are built on column pairs by passing the growing run back and forth; runs 3 to 5
// the same way on the three stock deals; runs 6 and 7 from the last two cards of every column.
// Run r is cards 6r to 6r + 5, one suit at every difficulty.
struct CraftedWin {
  // The column taking ranks 4, 2, 0 and the one taking 5, 3, 1. The first never lies on a 5, so
  // that with one suit no run completes before its time on a card of the last two runs.
  static constexpr std::pair<int, int> kPairs[3] = {{2, 0}, {3, 1}, {4, 5}};
  std::vector<int> order = std::vector<int>(48);
  std::vector<std::string> moves;  // "dragcard ID COLUMN" or "key d", each with the frames it needs
  CraftedWin() {
    for (int p = 0; p < 3; ++p) {
      const auto [a, b] = kPairs[p];
      order[12 + a] = C(p, 4), order[18 + a] = C(p, 2), order[24 + a] = C(p, 0);
      order[12 + b] = C(p, 5), order[18 + b] = C(p, 3), order[24 + b] = C(p, 1);
      // The last stock pile is dealt first; card i of a pile goes to column i.
      order[42 + a] = C(3 + p, 4), order[42 + b] = C(3 + p, 5);
      order[36 + a] = C(3 + p, 2), order[36 + b] = C(3 + p, 3);
      order[30 + a] = C(3 + p, 0), order[30 + b] = C(3 + p, 1);
    }
    const int x = 6, y = 7;
    const int bottoms[6][2] = {{C(y, 4), C(x, 5)}, {C(y, 3), C(y, 5)}, {C(x, 2), C(x, 0)},
                               {C(x, 3), C(x, 1)}, {C(y, 2), C(x, 4)}, {C(y, 1), C(y, 0)}};
    for (int c = 0; c < 6; ++c) order[c] = bottoms[c][0], order[c + 6] = bottoms[c][1];
    for (int p = 0; p < 3; ++p) Pass(p, kPairs[p].first, kPairs[p].second);
    for (int i = 0; i < 3; ++i) moves.push_back("key d\nframes 60");
    for (int p = 0; p < 3; ++p) Pass(3 + p, kPairs[p].first, kPairs[p].second);
    const int last[][2] = {{C(x, 0), 3}, {C(x, 1), 2}, {C(x, 2), 3}, {C(x, 3), 4}, {C(x, 4), 0}, {C(y, 5), 2},
                           {C(y, 4), 2}, {C(y, 3), 2}, {C(y, 2), 2}, {C(y, 0), 0}, {C(y, 1), 2}, {C(y, 0), 2}};
    for (const auto& m : last) Drag(m[0], m[1], &m == &last[4] || &m == &last[11]);
  }
  void Pass(int run, int a, int b) {
    for (int rank = 0; rank < 5; ++rank) Drag(C(run, rank), rank % 2 == 0 ? b : a, rank == 4);
  }
  // A move that completes a run waits for the run to fly to its slot.
  void Drag(int id, int column, bool completes) {
    moves.push_back("dragcard " + std::to_string(id) + " " + std::to_string(column) + "\nframes " +
                    (completes ? "150" : "40"));
  }

  std::string Script(int difficulty) const {
    std::string s = "frames 30\nbutton CloseButton\nframes 30\ndeal " + std::to_string(difficulty);
    for (int id : order) s += " " + std::to_string(id);
    s += "\nframes 150\n";
    for (const auto& m : moves) s += m + "\n";
    return s;
  }
};

class WinScript : public ::testing::TestWithParam<int> {};

TEST_P(WinScript, ACraftedDealIsWonAndTheAwardLandsInTheStore) {
  const int difficulty = GetParam();
  testing_support::TempDir tmp;
  const auto data = tmp.path() / "data";
  const CraftedWin game;
  // Won: the celebration plays (a press skips it), the banner, then the win panel; Enter pays.
  const std::string script = game.Script(difficulty) + "state\nframes 90\nstate\ntap 20 500\nframes 2\nstate\n" +
                             "frames 300\nstate\nkey enter\nframes 2\nstate\nframes 90\nstate\nquit\n";
  const auto out = RunScript(data, script);
  ASSERT_EQ(out.size(), 6u) << (out.empty() ? json() : out.back());
  const json& won = out[0];
  ASSERT_EQ(won["state"], 8) << "the win state";
  int inSlots = 0;
  for (const auto& slot : won["slots"]) inSlots += static_cast<int>(slot.size());
  EXPECT_EQ(inSlots, 48);
  EXPECT_EQ(won["moves"], 45);
  EXPECT_EQ(won["record"]["won"], 1);
  EXPECT_EQ(won["record"]["best"], won["score"]);
  // Six runs in at most three steps... every run's bonus by its steps, 24 cards turned up, and a
  // million over the whole seconds.
  const int seconds = static_cast<int>(won["time"].get<double>());
  ASSERT_GT(seconds, 0);
  EXPECT_EQ(won["score"], 6 * 2500 + 2 * 1000 + 24 * 10 + 1000000 / seconds);

  EXPECT_GE(out[1]["celebration"], 0) << "a celebration plays a second after the win";
  EXPECT_EQ(out[2]["celebration"], -1) << "a press skips it";

  const json& panel = out[3]["winPanel"];
  ASSERT_TRUE(panel.is_object()) << out[3]["panels"];
  const int awards[] = {10, 20, 40};
  char time[16];
  std::snprintf(time, sizeof time, "%d:%02d", seconds / 60, seconds % 60);
  EXPECT_EQ(panel["time"], time);
  EXPECT_EQ(panel["moves"], 45);
  EXPECT_EQ(panel["score"], won["score"]);
  EXPECT_EQ(panel["best"], 0) << "the best before this win";
  EXPECT_EQ(panel["award"], awards[difficulty]);
  EXPECT_EQ(panel["video"], false) << "no video on the first win";
  EXPECT_TRUE(panel["newRecord"]);
  EXPECT_EQ(out[3]["coins"], 0);

  EXPECT_EQ(out[4]["coins"], awards[difficulty]) << "stored as the coin sets off";
  EXPECT_EQ(out[5]["coins"], awards[difficulty]);
  EXPECT_EQ(out[5]["panelStack"], json::array({1})) << "the new-game panel follows";
  EXPECT_TRUE(out[5]["winPanel"].is_null());
  EXPECT_EQ(out[5]["coinStrip"]["text"], std::to_string(awards[difficulty]));

  // The statistics and the balance survive the restart.
  const auto again = RunScript(data, "frames 120\nstate\nquit\n");
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0]["coins"], awards[difficulty]);
  EXPECT_EQ(again[0]["record"]["won"], 1);
}

INSTANTIATE_TEST_SUITE_P(EachDifficulty, WinScript, ::testing::Values(0, 1, 2));

}  // namespace
