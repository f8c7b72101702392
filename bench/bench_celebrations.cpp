// Each of the 24 celebrations played through at 1080x1920 on the software renderer: the time of
// its slowest frame (the celebration must hold 60 frames a second, 16.7 ms, with room to spare).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>

#include "fx/win_animtion_manage.h"
#include "game_bench.h"

namespace {

void BM_Celebration(benchmark::State& state) {
  GameBench b;
  WinAnimtionManage* director = WinAnimtionManage::Instance();
  const int index = static_cast<int>(state.range(0));
  double slowest = 0, total = 0;
  int frames = 0;
  for (auto _ : state) {
    bool done = false;
    if (!director || !director->PlayEntry(index, [&done] { done = true; })) {
      state.SkipWithError("the celebration did not start");
      return;
    }
    for (int i = 0; i < 900 && !done; ++i) {
      const uint64_t start = SDL_GetPerformanceCounter();
      b.app->Frame();
      const double ms = 1000.0 * static_cast<double>(SDL_GetPerformanceCounter() - start) /
                        static_cast<double>(SDL_GetPerformanceFrequency());
      slowest = std::max(slowest, ms);
      total += ms;
      ++frames;
    }
  }
  state.counters["slowest_ms"] = slowest;
  state.counters["mean_ms"] = frames ? total / frames : 0;
  state.counters["frames"] = frames;
}
BENCHMARK(BM_Celebration)->DenseRange(0, WinAnimtionManage::kEntryCount - 1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
