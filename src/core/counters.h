#pragma once
// Arithmetic for the counters the game keeps and stores (moves, steps, score, play and win
// counts, the clock). A counter is read back from the store at a restart, so it can hold any
// int; every change goes through these and stops at the ends of the int range instead of
// overflowing.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

// a + b, held within the int range.
constexpr int SaturatingAdd(int a, int b) {
  constexpr int64_t kLow = std::numeric_limits<int>::min();
  constexpr int64_t kHigh = std::numeric_limits<int>::max();
  return static_cast<int>(std::clamp(int64_t{a} + int64_t{b}, kLow, kHigh));
}

// count + 1, held at the largest int.
constexpr int Incremented(int count) { return SaturatingAdd(count, 1); }

// A stored count of things: never below 0.
constexpr int StoredCount(int value) { return std::max(value, 0); }

// The longest play time the clock shows, in seconds (99:59:59): far beyond any real game, and
// its whole seconds stay well inside an int.
inline constexpr float kMaxPlayTime = 359999.0f;

// A play time as the clock keeps it: a time that is not a number, is infinite or is below 0 is
// 0, and a longer one is kMaxPlayTime.
inline float PlayTime(float seconds) {
  if (!std::isfinite(seconds) || seconds < 0) return 0;
  return std::min(seconds, kMaxPlayTime);
}
