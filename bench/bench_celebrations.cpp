// Each of the 24 celebrations played through at 1080x1920 on the software renderer: the time of
// its slowest frame, on the wall clock and in processor time over all threads (the celebration
// must hold 60 frames a second; the target is under 8 ms a frame).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <time.h>

#include <algorithm>

#include "fx/win_animtion_manage.h"
#include "game_bench.h"

namespace {

// The process's processor time in milliseconds, over all the compositor's threads: the work a
// frame costs, whatever else the machine runs (its wall time can only be shorter on idle cores).
double ProcessMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

void BM_Celebration(benchmark::State& state) {
  GameBench b;
  WinAnimtionManage* director = WinAnimtionManage::Instance();
  const int index = static_cast<int>(state.range(0));
  double slowest = 0, total = 0, slowestWork = 0;
  int frames = 0;
  for (auto _ : state) {
    bool done = false;
    if (!director || !director->PlayEntry(index, [&done] { done = true; })) {
      state.SkipWithError("the celebration did not start");
      return;
    }
    for (int i = 0; i < 900 && !done; ++i) {
      const uint64_t start = SDL_GetPerformanceCounter();
      const double cpuStart = ProcessMs();
      b.app->Frame();
      slowestWork = std::max(slowestWork, ProcessMs() - cpuStart);
      const double ms = 1000.0 * static_cast<double>(SDL_GetPerformanceCounter() - start) /
                        static_cast<double>(SDL_GetPerformanceFrequency());
      slowest = std::max(slowest, ms);
      total += ms;
      ++frames;
    }
  }
  state.counters["slowest_ms"] = slowest;
  state.counters["slowest_work_ms"] = slowestWork;
  state.counters["mean_ms"] = frames ? total / frames : 0;
  state.counters["frames"] = frames;
}
BENCHMARK(BM_Celebration)->DenseRange(0, WinAnimtionManage::kEntryCount - 1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
