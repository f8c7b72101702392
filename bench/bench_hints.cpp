// The hint list and the magic wand's search on a crowded table: every column holds three
// face-down cards under a run of five (one suit, so every run head has partners and every
// partial run a way toward a completion), the heaviest shape these searches meet.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "core/card.h"
#include "core/game_heap.h"
#include "core/table_model.h"
#include "play/hint_list.h"
#include "play/magic_search.h"

namespace {

void LayCrowded(TableModel& t) {
  t.SetCardsSuit(0);
  // Card ids of each rank, taken one by one.
  std::array<std::vector<Card*>, 6> byRank;
  for (Card& c : t.AllCards()) byRank[c.Number()].push_back(&c);
  const auto take = [&](int rank) {
    Card* c = byRank[rank].back();
    byRank[rank].pop_back();
    return c;
  };
  std::array<std::vector<Card*>, 6> runs;
  for (int i = 0; i < 6; ++i) {
    const int high = i % 2 == 0 ? 5 : 4;
    for (int r = high; r > high - 5; --r) runs[i].push_back(take(r));
  }
  // What is left lies face down, three to a column.
  std::vector<Card*> rest;
  for (auto& cards : byRank) rest.insert(rest.end(), cards.begin(), cards.end());
  for (int i = 0; i < 6; ++i) {
    GameHeap& gh = t.GHS()[i];
    for (int k = 0; k < 3; ++k) gh.PushByInit(*rest[3 * i + k]);
    for (Card* c : runs[i]) c->SetFront(true);
    gh.Push(runs[i]);
  }
}

void BM_UpdateHints(benchmark::State& state) {
  TableModel t;
  LayCrowded(t);
  HintList hints;
  for (auto _ : state) {
    hints.UpdateHints(t);
    benchmark::DoNotOptimize(hints.hintActions().data());
  }
  state.counters["hints"] = static_cast<double>(hints.size());
}
BENCHMARK(BM_UpdateHints);

void BM_WandSearch(benchmark::State& state) {
  TableModel t;
  LayCrowded(t);
  MagicSearch search;
  for (auto _ : state) {
    const auto& moves = search.Search(t);
    benchmark::DoNotOptimize(moves.data());
  }
  state.counters["cards"] = static_cast<double>(search.moves().size());
}
BENCHMARK(BM_WandSearch);

}  // namespace

BENCHMARK_MAIN();
