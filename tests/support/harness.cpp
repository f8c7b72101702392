/*
 * Runs the engine headless at a fixed step for tests. The gesture and time helpers feed the App's
 * input and then advance it through Frames, so a gesture has been stepped by the time its helper
 * returns. The global random generator is seeded before the App is built, which makes draws during
 * construction repeatable too.
 */
#include "support/harness.h"

#include <cstdlib>
#include <random>

#include "engine/clock.h"
#include "engine/pointer.h"

namespace testing_support {

TempDir::TempDir() {
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path();
  for (int i = 0; i < 100; ++i) {
    auto candidate = base / ("marrowfin-test-" + std::to_string(rd()));
    // False means the name is already taken, so a folder left by another run is not adopted here.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
  path_ = base / "marrowfin-test-fallback";
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

Harness::Harness(int width, int height, unsigned seed) {
  eng::Random::Global().Seed(seed);
  eng::AppConfig config;
  config.width = width;
  config.height = height;
  config.headless = true;
  config.fixed_step = kStep;
  app_ = std::make_unique<eng::App>(config);
}

void Harness::Frames(int n) {
  for (int i = 0; i < n; ++i) app_->Frame();
}

// Half a frame is added before truncation, so 0.5 s gives 30 frames even when the quotient lands
// just below 30.
void Harness::Seconds(float s) { Frames(static_cast<int>(s / kStep + 0.5f)); }

void Harness::Tap(eng::Vec2 at) {
  app_->input().PointerDown(at);
  app_->input().PointerUp(at);
  Frames(1);
}

void Harness::Drag(eng::Vec2 from, eng::Vec2 to, int steps) {
  app_->input().PointerDown(from);
  Frames(1);
  for (int i = 1; i <= steps; ++i) {
    // Reaches 1 on the last step, so the pointer is at the end point before it is released.
    const float t = static_cast<float>(i) / steps;
    app_->input().PointerMove(from + (to - from) * t);
    Frames(1);
  }
  app_->input().PointerUp(to);
  Frames(1);
}

std::filesystem::path BuiltAssets() {
  const char* dir = std::getenv("MARROWFIN_ASSETS");
  return dir ? std::filesystem::path(dir) : std::filesystem::path{};
}

}  // namespace testing_support
