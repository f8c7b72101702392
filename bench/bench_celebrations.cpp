// Each of the 24 celebrations played through at 1080x1920 on the software renderer: its slowest
// and mean frame on the wall clock, in processor time over all threads (the compositor draws on
// several) and in the main thread's own processor time. The celebration must hold 60 frames a
// second; the target is under 8 ms a frame. Processor times hold on a loaded machine, where the
// wall clock also counts the waits for a core.
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <time.h>

#include <algorithm>

#include "fx/win_animtion_manage.h"
#include "game_bench.h"

namespace {

double ClockMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct FrameTimes {
  double wall = 0, work = 0, main = 0;
};

FrameTimes TimeFrame(eng::App& app) {
  const uint64_t start = SDL_GetPerformanceCounter();
  const double work = ClockMs(CLOCK_PROCESS_CPUTIME_ID), main = ClockMs(CLOCK_THREAD_CPUTIME_ID);
  app.Frame();
  FrameTimes t;
  t.main = ClockMs(CLOCK_THREAD_CPUTIME_ID) - main;
  t.work = ClockMs(CLOCK_PROCESS_CPUTIME_ID) - work;
  t.wall = 1000.0 * static_cast<double>(SDL_GetPerformanceCounter() - start) /
           static_cast<double>(SDL_GetPerformanceFrequency());
  return t;
}

void BM_Celebration(benchmark::State& state) {
  GameBench b;
  WinAnimtionManage* director = WinAnimtionManage::Instance();
  const int index = static_cast<int>(state.range(0));
  FrameTimes slowest, total;
  int frames = 0, slowestAt = 0;
  for (auto _ : state) {
    bool done = false;
    if (!director || !director->PlayEntry(index, [&done] { done = true; })) {
      state.SkipWithError("the celebration did not start");
      return;
    }
    for (int i = 0; i < 900 && !done; ++i) {
      const FrameTimes t = TimeFrame(*b.app);
      if (t.work > slowest.work) slowestAt = i;
      slowest = {std::max(slowest.wall, t.wall), std::max(slowest.work, t.work), std::max(slowest.main, t.main)};
      total = {total.wall + t.wall, total.work + t.work, total.main + t.main};
      ++frames;
    }
  }
  const double n = std::max(frames, 1);
  state.counters["slowest_ms"] = slowest.wall;
  state.counters["mean_ms"] = total.wall / n;
  state.counters["slowest_work_ms"] = slowest.work;
  state.counters["mean_work_ms"] = total.work / n;
  state.counters["slowest_main_ms"] = slowest.main;
  state.counters["slowest_work_at"] = slowestAt;
  state.counters["frames"] = frames;
}
BENCHMARK(BM_Celebration)->DenseRange(0, WinAnimtionManage::kEntryCount - 1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
