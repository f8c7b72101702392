/*
 * Divides a fixed million by the whole seconds, checking the range before converting.
 */
#include "play/scoring.h"

#include <cmath>
#include <limits>

int TimeBonus(float times) {
  // Written as a negation so that NaN, which fails every comparison, also earns 0.
  if (!(times >= 1.0f)) return 0;
  if (times >= static_cast<float>(std::numeric_limits<int>::max())) return 0;
  const int whole = static_cast<int>(std::trunc(times));
  return 1000000 / whole;
}
