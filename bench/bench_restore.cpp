// Restoring an interrupted game: parse a stored log of 2,000 records and replay it on the deal,
// as the start-up does, on a table backed by scene nodes.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "core/table_model.h"
#include "engine/clock.h"
#include "engine/scene.h"
#include "engine/tween.h"
#include "flow/game.h"
#include "play/action_complete.h"
#include "play/action_log.h"
#include "play/action_magic.h"
#include "play/action_play.h"
#include "play/action_standby.h"

namespace {

constexpr size_t kRecords = 2000;
constexpr int kDifficulty = 1;

// A stored game on top of the defaults: the deal order and the log to restore.
class StoredGame final : public NullTableData {
 public:
  // Both difficulty getters return the constant that MakeStoredGame deals with, so the log is
  // replayed on the same suits it was played on.
  int SettingDifficulty() const override { return kDifficulty; }
  int GameDifficult() const override { return kDifficulty; }
  int LaunchCount() const override { return 2; }
  std::string UndoInfoStr() const override { return log; }
  std::optional<std::vector<int>> GetInitialBrand() const override {
    return std::vector<int>(order.begin(), order.end());
  }
  DealOrder order{};
  std::string log;
};

// Random legal play, as a player would: mostly moves, now and then a stock deal or a magic use,
// every complete run lifted off at once.
class Player {
 public:
  Player(TableModel& table, uint32_t seed) : table_(table), rng_(seed) {}

  // Takes at most one action, as the first success ends the chain. A wand use or deal that fails
  // its early chance falls through to an ordinary move, then to the other kinds as a last resort.
  // False means that none of them worked this time.
  bool Step() {
    if (Chance(0.01) && Magic()) return true;
    if (Chance(0.02) && Deal()) return true;
    return Move() || Deal() || Magic();
  }
  ActionLog log;

 private:
  bool Chance(double p) { return std::bernoulli_distribution(p)(rng_); }
  // Needs n of at least 1, since n - 1 would wrap around at zero; callers with a list that may be
  // empty test it first.
  size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }

  // Gathers each legal pair of card and target column before choosing, so a card with two possible
  // targets is twice as likely to be picked as a card with one.
  bool Move() {
    std::vector<std::pair<Card*, GameHeap*>> moves;
    for (GameHeap& from : table_.GHS())
      for (Card* card : from.CanMove())
        for (GameHeap& to : table_.GHS())
          if (&to != &from && to.CanPush(*card)) moves.emplace_back(card, &to);
    if (moves.empty()) return false;
    const auto [card, to] = moves[Pick(moves.size())];
    log.push_back(ActionPlay::Perform(table_, *card, *to));
    ++steps_;
    // Only the target column received cards, so it is the only one checked for a complete run.
    Complete(*to);
    return true;
  }
  bool Deal() {
    auto action = ActionStandby::Perform(table_);
    if (!action) return false;
    log.push_back(std::move(action));
    ++steps_;
    // A deal can touch several columns, so all are checked.
    for (GameHeap& gh : table_.GHS()) Complete(gh);
    return true;
  }
  bool Magic() {
    std::vector<Card*> buried;
    for (GameHeap& gh : table_.GHS()) {
      buried.insert(buried.end(), gh.UnKnow().begin(), gh.UnKnow().end());
      buried.insert(buried.end(), gh.UnMove().begin(), gh.UnMove().end());
    }
    if (buried.empty()) return false;
    Card* card = buried[Pick(buried.size())];
    GameHeap* to = &table_.GHS()[Pick(table_.GHS().size())];
    // The pick fell on the card's own column. Nothing has been changed yet, so Step can go on to
    // another kind of action.
    if (to == card->gh()) return false;
    const ActionMagic::Move moves[] = {{card, to}};
    log.push_back(ActionMagic::Perform(table_, moves));
    return true;
  }
  void Complete(GameHeap& gh) {
    // Hands over the moves and deals counted since the last completed run, then starts again from
    // zero. If a deal as the eighth step completes two columns, the first is given 8 and the
    // second 0.
    if (auto action = ActionComplete::Perform(table_, gh, steps_)) {
      log.push_back(std::move(action));
      steps_ = 0;
    }
  }

  TableModel& table_;
  std::mt19937 rng_;
  int steps_ = 0;
};

// A stored game of exactly kRecords records from the first seed whose play lasts that long.
void MakeStoredGame(StoredGame& stored) {
  // The seed drives both the shuffle and the player, so a given seed repeats the same game. The
  // loop has no upper limit and ends only when a game is long enough.
  for (uint32_t seed = 1;; ++seed) {
    eng::Random dealer(seed);
    stored.order = ShuffledDealOrder(dealer);
    TableModel table;
    table.SetCardsSuit(kDifficulty);
    table.SetCardsToHeapForInit(stored.order);
    Player player(table, seed);
    while (player.log.size() < kRecords && player.Step()) {
    }
    if (player.log.size() < kRecords) continue;
    // One step can log two records, a move and the run it completes, so play may stop at 2001.
    // Cutting from the end keeps the log replayable from the deal.
    player.log.resize(kRecords);
    stored.log = GetUndoInfoStr(player.log);
    return;
  }
}

// The game is given a pointer to stored and references into the scene and tweens. It is declared
// last and therefore destroyed first, while they still exist.
struct Bench {
  Bench() {
    MakeStoredGame(stored);
    game = std::make_unique<Game>(scene.root(), tweens, TableServices{.data = &stored});
    game->Init();
  }
  StoredGame stored;
  eng::Scene scene{{540, 960}};
  eng::TweenManager tweens;
  std::unique_ptr<Game> game;
};

Bench& Shared() {
  // Built on the first call and kept for the whole run, so the search for a long enough game
  // happens once and outside the timed loops.
  static Bench bench;
  return bench;
}

void BM_RestoreFromLog(benchmark::State& state) {
  Bench& bench = Shared();
  for (auto _ : state) {
    // The same Game is restored each time, so later iterations start from a table that already
    // holds the restored game.
    const bool restored = bench.game->DataGame();
    if (!restored) state.SkipWithError("the stored game was refused");
    benchmark::DoNotOptimize(restored);
  }
  state.counters["records"] = static_cast<double>(bench.game->Actions().size());
}
BENCHMARK(BM_RestoreFromLog)->Unit(benchmark::kMicrosecond);

void BM_ParseLog(benchmark::State& state) {
  const std::string& text = Shared().stored.log;
  for (auto _ : state) {
    auto log = ReadUndoInfo(text);
    benchmark::DoNotOptimize(log);
  }
}
BENCHMARK(BM_ParseLog)->Unit(benchmark::kMicrosecond);

void BM_ReplayOnScratchTable(benchmark::State& state) {
  const StoredGame& stored = Shared().stored;
  // Parsed once, outside the loop, so that the replay is timed without the parsing.
  const ActionLog log = std::move(*ReadUndoInfo(stored.log));
  for (auto _ : state) {
    // Redo changes the table, so each pass needs a fresh one with the same suits and deal as the
    // recorded game; building it is part of the measured time.
    TableModel table;
    table.SetCardsSuit(kDifficulty);
    table.SetCardsToHeapForInit(stored.order);
    for (const auto& action : log) benchmark::DoNotOptimize(action->Redo(table));
  }
}
BENCHMARK(BM_ReplayOnScratchTable)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
