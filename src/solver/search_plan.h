#pragma once
// How a search spends its budget. Solve uses the defaults; the tests choose tiny caps, so that
// every pass is cut short and the proofs carried from pass to pass are put to work.
#include <cstdint>

#include "solver/solver.h"

namespace solver {

struct SearchPlan {
  // Positions a capped pass may enter below a last stock deal; each pile still in the stock
  // after a deal multiplies that by `capPerPile`, and each pass by `capGrowth`.
  uint64_t firstCap = 150;
  uint64_t capPerPile = 4;
  uint64_t capGrowth = 2;
  // Capped passes run while their widest cap times this stays under the budget left, then one
  // pass caps nothing; 0 keeps capping to the end of the budget.
  uint64_t lastPassFactor = 2;
  // Before the passes, a guided pass keeps the `beamWidth` best-looking positions of each step
  // and may enter up to `beamStates` positions; it only ever finds wins. 0 leaves it out.
  uint32_t beamWidth = 10;
  uint64_t beamStates = 900'000;
  // Steps the guided pass takes before each stock deal but the last, and after the last (0: as
  // many as it finds new positions for).
  uint32_t beamSteps = 20;
  uint32_t beamLastSteps = 100;
  // Each guided pass that gives up is followed by one this many times wider, while the guided
  // passes together have entered fewer than `beamStates` positions.
  uint64_t beamGrowth = 4;
  // With guided passes, a depth-first search of its own may first enter this many positions, so
  // that easy tables are answered at once.
  uint64_t probeStates = 2'000;
};

Result SolveWith(const Position& start, const Limits& limits, const SearchPlan& plan);

}  // namespace solver
