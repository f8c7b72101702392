// Opening each panel at 1080x1920: the first time (its template read, parsed, built and bound)
// and again later; and the first time with the frame that first shows it (its texts drawn).
#include <benchmark/benchmark.h>

#include "game_bench.h"
#include "ui/ui_manager.h"
#include "ui/ui_panel_type.h"

namespace {

constexpr UIPanelType kPanels[] = {UIPanelType::settings, UIPanelType::statistics, UIPanelType::newgame,
                                   UIPanelType::hintnewgame, UIPanelType::confirm, UIPanelType::noviceguide,
                                   UIPanelType::showres, UIPanelType::theme};

void BM_OpenPanelFirstTime(benchmark::State& state) {
  const UIPanelType type = kPanels[state.range(0)];
  state.SetLabel(std::string(UIPanelTypeName(type)));
  for (auto _ : state) {
    state.PauseTiming();
    auto b = std::make_unique<GameBench>();
    state.ResumeTiming();
    b->scene->ui().Open(type);
    if (state.range(1)) b->app->Frame();
    state.PauseTiming();
    b.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenPanelFirstTime)
    ->ArgsProduct({benchmark::CreateDenseRange(0, std::size(kPanels) - 1, 1), {0, 1}})
    ->ArgNames({"panel", "withFrame"})
    ->Iterations(8)
    ->Unit(benchmark::kMillisecond);

void BM_OpenPanelAgain(benchmark::State& state) {
  const UIPanelType type = kPanels[state.range(0)];
  state.SetLabel(std::string(UIPanelTypeName(type)));
  GameBench b;
  b.scene->ui().Open(type);
  for (auto _ : state) {
    state.PauseTiming();
    b.scene->ui().CloseAll();
    for (int i = 0; i < 30; ++i) b.app->Frame();
    state.ResumeTiming();
    b.scene->ui().Open(type);
  }
}
BENCHMARK(BM_OpenPanelAgain)->DenseRange(0, std::size(kPanels) - 1)->Iterations(20)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
