/*
 * Advances game time one frame per Tick and draws random numbers within half-open or real ranges.
 */
#include "engine/clock.h"

#include <SDL.h>

#include <algorithm>

namespace eng {

float Clock::Tick() {
  if (fixed()) {
    delta_ = fixed_step_ * time_scale_;
  } else {
    const uint64_t now = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    // A zero counter means no earlier frame, so the first Tick measures 0.
    const float raw = last_counter_ == 0 ? 0.0f : static_cast<float>((now - last_counter_) / freq);
    last_counter_ = now;
    // A 0.5 s stall counts as 0.1 s unless AfterSleep came first.
    delta_ = (slept_ ? raw : std::min(raw, kMaxFrame)) * time_scale_;
    slept_ = false;
  }
  time_ += delta_;
  ++frame_;
  return delta_;
}

Random::Random() : engine_(std::random_device{}()) {}

Random& Random::Global() {
  static Random random;
  return random;
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  // The distribution includes both ends: Range(0, 3) gives 0, 1 or 2.
  return std::uniform_int_distribution<int>(min, max - 1)(engine_);
}

float Random::RangeF(float min, float max) {
  if (max <= min) return min;
  return std::uniform_real_distribution<float>(min, max)(engine_);
}

}  // namespace eng
