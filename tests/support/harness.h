#pragma once
// Headless test harness: an App on the software renderer at a given size with a fixed frame
// duration, a seeded random generator and a temporary folder removed at the end.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/app.h"
#include "engine/math.h"

namespace testing_support {

// A fresh temporary folder, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class Harness {
 public:
  explicit Harness(int width = 540, int height = 960, unsigned seed = 12345);
  eng::App& app() { return *app_; }
  // Steps frames of exactly 1/60 s.
  void Frames(int n);
  void Seconds(float s);
  // Pointer gestures in scene coordinates (origin at the screen centre, y up).
  void Tap(eng::Vec2 at);
  void Drag(eng::Vec2 from, eng::Vec2 to, int steps = 8);
  const std::filesystem::path& temp() const { return temp_.path(); }
  static constexpr float kStep = 1.0f / 60.0f;

 private:
  TempDir temp_;
  std::unique_ptr<eng::App> app_;
};

// Path of the built asset folder (MARROWFIN_ASSETS), empty when unset.
std::filesystem::path BuiltAssets();

}  // namespace testing_support
