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
};

Result SolveWith(const Position& start, const Limits& limits, const SearchPlan& plan);

}  // namespace solver
