#pragma once
// Full-information search for a winning line: depth first, with a table of seen positions keyed
// by a 128-bit canonical hash (equal cards are one; once the stock is dealt out the order of the
// columns no longer matters), progressive moves tried first, and a move that only takes back the
// previous one never tried; between its stretches, beam searches guided by how promising a
// table looks hunt for a quick win. Both leave a table alone once a cheap proof shows it can
// never be won. It answers "winnable" with a line, "lost" only when the depth-first search saw
// every reachable position but those proven hopeless, and "unknown" when the budget of
// positions, the memory or the caller ran out.
#include <atomic>
#include <cstdint>
#include <vector>

#include "solver/position.h"

namespace solver {

enum class Verdict { Winnable, Lost, Unknown };
const char* VerdictName(Verdict verdict);

struct Limits {
  // Distinct positions the search may visit; counted, not timed, so that every machine agrees.
  uint64_t maxStates = 1'000'000;
  // Set from another thread to stop the search; it then answers "unknown".
  const std::atomic<bool>* cancel = nullptr;
};

struct Result {
  Verdict verdict = Verdict::Unknown;
  // A winning line from the position when winnable.
  std::vector<Move> line;
  // Distinct positions visited.
  uint64_t states = 0;
  // The search stopped because `cancel` was set.
  bool cancelled = false;
};

// Never throws: running out of memory answers "unknown" and frees what the search took.
Result Solve(const Position& start, const Limits& limits = {});

}  // namespace solver
