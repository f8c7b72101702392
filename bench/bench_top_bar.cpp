// The top bar's work when the clock ticks a second: its three texts fitted to one size (measured
// at the template's size, then drawn), at a phone's size and at a tiny window where the labels
// give way to icons; and the frame that shows it.
#include <benchmark/benchmark.h>

#include "flow/game.h"
#include "game_bench.h"

namespace {

void BM_TimeTextTick(benchmark::State& state) {
  GameBench b;
  for (int i = 0; i < 600 && !b.scene->game().CanPlay(); ++i) b.app->Frame();
  if (state.range(0) > 0) {
    b.app->Resize(static_cast<int>(state.range(0)), static_cast<int>(state.range(0)));
    for (int i = 0; i < 10; ++i) b.app->Frame();
  }
  float seconds = 1;
  for (auto _ : state) {
    b.scene->game().SetTimesSet(seconds);
    seconds += 1;
    b.app->Frame();
  }
}
// 0: the bench's own 1080x1920 screen; 200: a 200x200 window.
BENCHMARK(BM_TimeTextTick)->Arg(0)->Arg(200)->Unit(benchmark::kMicrosecond);

// The texts alone: fitting and rewriting the three, without drawing the frame.
void BM_TimeTextWrite(benchmark::State& state) {
  GameBench b;
  for (int i = 0; i < 600 && !b.scene->game().CanPlay(); ++i) b.app->Frame();
  float seconds = 1;
  for (auto _ : state) {
    b.scene->game().SetTimesSet(seconds);
    seconds += 1;
  }
}
BENCHMARK(BM_TimeTextWrite)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
