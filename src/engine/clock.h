#pragma once
// The frame clock and the one random generator. Every duration in the game comes from the clock:
// in a fixed-step run each frame lasts exactly the step, so runs repeat exactly.
#include <cstdint>
#include <random>

namespace eng {

class Clock {
 public:
  // Real time, with each frame's duration measured (and capped at `maxFrame`).
  Clock() = default;
  // Every frame lasts exactly `step` seconds.
  static Clock Fixed(float step) { Clock c; c.fixed_step_ = step; return c; }

  // Starts a new frame; answers its duration.
  float Tick();
  float delta() const { return delta_; }
  double time() const { return time_; }
  uint64_t frame() const { return frame_; }
  bool fixed() const { return fixed_step_ > 0; }
  float fixed_step() const { return fixed_step_; }
  // The next frame's duration is the whole real time since this one, uncapped: the loop slept
  // on purpose, and the timers that woke it must see all of that time.
  void AfterSleep() { slept_ = true; }
  // Time scale applied to frame durations (0 freezes the game clock).
  void set_time_scale(float s) { time_scale_ = s; }

 private:
  float fixed_step_ = 0;
  float delta_ = 0;
  double time_ = 0;
  uint64_t frame_ = 0;
  uint64_t last_counter_ = 0;
  float time_scale_ = 1;
  bool slept_ = false;
  static constexpr float kMaxFrame = 0.1f;
};

// The engine's random generator. Seeded from the system unless a test or scripted run seeds it.
class Random {
 public:
  Random();
  explicit Random(uint32_t seed) : engine_(seed) {}
  static Random& Global();
  void Seed(uint32_t seed) { engine_.seed(seed); }
  // Integer in [min, max) (max exclusive, like the platform's integer range).
  int Range(int min, int max);
  // Float in [min, max].
  float RangeF(float min, float max);
  float Value() { return RangeF(0, 1); }
  std::mt19937& engine() { return engine_; }

 private:
  std::mt19937 engine_;
};

}  // namespace eng
