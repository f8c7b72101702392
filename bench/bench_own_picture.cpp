// A 4000x3000 JPEG dropped on the window while the theme panel is open at 1080x1920: the time
// from the drop to the first frame that shows it as the table background, and the peak resident
// memory during it above the memory before the drop.
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <string>

#include "engine/image.h"
#include "engine/scene.h"
#include "game_bench.h"
#include "res/ui_backgroud.h"
#include "res/user_picture_import.h"
#include "ui/ui_manager.h"

namespace {

// A photograph's worth of detail: smooth colour with fine noise, so the encoder cannot shrink it
// to nothing and the decoder does real work.
void WritePhoto(const std::filesystem::path& file) {
  eng::SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 4000, 3000, 24, SDL_PIXELFORMAT_RGB24));
  std::minstd_rand noise(7);
  for (int y = 0; y < s->h; ++y) {
    auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < s->w; ++x) {
      const int n = static_cast<int>(noise() % 32);
      row[x * 3] = static_cast<uint8_t>((x * 255 / s->w + n) & 0xFF);
      row[x * 3 + 1] = static_cast<uint8_t>(128 + 100 * std::sin(y * 0.01) + n / 2);
      row[x * 3 + 2] = static_cast<uint8_t>((y * 255 / s->h + n) & 0xFF);
    }
  }
  IMG_SaveJPG(s.get(), file.c_str(), 90);
}

// A field of /proc/self/status in KiB.
long StatusKiB(const char* field) {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  return 0;
}

void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

eng::Image* TableBackground(eng::App& app) {
  eng::Node* bg = app.scene().root().Find("Background");
  auto* b = bg ? bg->GetComponent<UIBackgroud>() : nullptr;
  return b ? b->backGroundImage() : nullptr;
}

void BM_DroppedPhotoToFirstFrame(benchmark::State& state) {
  GameBench b;
  const auto photo = b.dir / "photo.jpg";
  WritePhoto(photo);
  b.scene->ui().Open(UIPanelType::theme);
  for (int i = 0; i < 60; ++i) b.app->Frame();
  double peakMiB = 0;
  for (auto _ : state) {
    eng::Image* image = TableBackground(*b.app);
    const eng::SpritePtr before = image ? image->sprite() : nullptr;
    ResetPeak();
    const long rssBefore = StatusKiB("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    b.scene->DropFile(photo.string());
    int frames = 0;
    while (image && image->sprite() == before && frames < 100000) {
      b.app->Frame();
      ++frames;
    }
    // The frame that changed the picture drew it.
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    peakMiB = std::max(peakMiB, (StatusKiB("VmHWM:") - rssBefore) / 1024.0);
    if (image && image->sprite() == before) state.SkipWithError("the dropped picture never showed");
    for (int i = 0; i < 10; ++i) b.app->Frame();
  }
  state.counters["peak_MiB_above_before"] = peakMiB;
}
BENCHMARK(BM_DroppedPhotoToFirstFrame)->UseManualTime()->Iterations(8)->Unit(benchmark::kMillisecond);

// The part of it off the main thread: check, decode at scale, bring down, thumbnail, store.
void BM_PreparePhoto(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / ("marrowfin-prepare-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(dir);
  const auto photo = dir / "photo.jpg";
  WritePhoto(photo);
  for (auto _ : state) {
    const PreparedUserPicture p = PrepareUserPicture(photo, UserPictureKind::Background, 1920, dir / "stored");
    if (!p.ok()) state.SkipWithError(p.error.c_str());
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PreparePhoto)->Iterations(8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
