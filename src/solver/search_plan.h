#pragma once
// How a search spends its budget. Solve uses the defaults; the tests choose tiny caps, so that
// every pass is cut short and the proofs carried from pass to pass are put to work, and leave
// the guided passes out or give them the whole budget.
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
  // Guided passes look for a win between stretches of the depth-first passes: one keeps the
  // `beamWidth` best-looking positions of each step, the next one `beamGrowth` times as many,
  // while together they have entered fewer than `beamStates` positions. They never answer
  // "lost". A width of 0 leaves them out.
  uint32_t beamWidth = 10;
  uint64_t beamGrowth = 4;
  uint64_t beamStates = 1'000'000;
  // Steps a guided pass takes before each stock deal but the last, and after the last (0: no
  // limit).
  uint32_t beamSteps = 30;
  uint32_t beamLastSteps = 100;
  // The depth-first passes first go this far alone, so that easy tables are answered at once,
  // and after each guided pass that gives up they go on for `depthShare` positions for each one
  // it entered.
  uint64_t probeStates = 2'000;
  uint64_t depthShare = 1;
  // On a table of at most `giveUpUpToSuits` suits, once this many guided passes in a row have
  // died out (every line they kept came to a table that can never be won), the rest of the
  // budget goes to the depth-first passes: with few suits those find the wins well on their
  // own, and passes that die out are a sign of a loss to prove. 0 never gives up.
  uint32_t giveUpAfterDiedOut = 2;
  int giveUpUpToSuits = 2;
};

Result SolveWith(const Position& start, const Limits& limits, const SearchPlan& plan);

}  // namespace solver
