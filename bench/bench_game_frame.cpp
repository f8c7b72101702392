// Frames of the real game scene at 1080x1920 on the software renderer: one during the animated
// deal, and one of the table at rest.
#include <benchmark/benchmark.h>

#include "flow/game.h"
#include "flow/game_controller.h"
#include "game_bench.h"

namespace {

void BM_DealFrame(benchmark::State& state) {
  GameBench b;
  for (auto _ : state) {
    if (!b.scene->controller().IsState(GameState::InitSendCardState)) {
      state.PauseTiming();
      b.scene->controller().NewRandomGame();
      state.ResumeTiming();
    }
    b.app->Frame();
  }
}
BENCHMARK(BM_DealFrame)->Unit(benchmark::kMillisecond);

void BM_IdleGameFrame(benchmark::State& state) {
  GameBench b;
  for (int i = 0; i < 600 && !b.scene->game().CanPlay(); ++i) b.app->Frame();
  for (int i = 0; i < 30; ++i) b.app->Frame();
  for (auto _ : state) b.app->Frame();
}
BENCHMARK(BM_IdleGameFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
