/*
 * Turns solver results into JSON. SolveAnswer converts the table and runs a new search, blocking
 * its caller until that ends, while VerdictJson only reads what a watch already holds and starts
 * nothing.
 */
#include "play/solver_script.h"

#include <chrono>

#include "play/solver_table.h"
#include "play/solver_watch.h"
#include "solver/solver.h"

nlohmann::json SolveAnswer(const TableModel& table) {
  const auto start = std::chrono::steady_clock::now();
  solver::Limits limits;
  limits.maxStates = SolverWatch::kStates;
  const solver::Result result = solver::Solve(PositionOf(table), limits);
  // The time includes converting the table to a position as well as the search.
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  nlohmann::json line = nlohmann::json::array();
  for (const solver::Move& m : result.line) {
    if (m.kind == solver::Move::Kind::Deal) {
      line.push_back({{"deal", true}});
    } else {
      line.push_back({{"from", m.from}, {"to", m.to}, {"count", m.count}});
    }
  }
  return {{"verdict", solver::VerdictName(result.verdict)}, {"line", line}, {"ms", ms}, {"states", result.states}};
}

nlohmann::json VerdictJson(const SolverWatch* watch) {
  // The null pointer becomes a JSON null, not an empty string.
  if (!watch || !watch->verdict()) return nullptr;
  return solver::VerdictName(*watch->verdict());
}
