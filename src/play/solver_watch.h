#pragma once
// Watches the table for the solver: whenever the position changed and the table is at rest, it
// asks the solver, on its worker thread, whether the game can still be won, and keeps the latest
// answer with the positions of the game that were proved winnable (by their length of the action
// log). A question still being searched is cancelled by the next change; a frame never waits.
// It also rewinds: undo after undo, through the controller's normal undo, back to the latest
// position proved winnable.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/node.h"
#include "solver/solver.h"
#include "solver/solver_worker.h"

class Game;

struct SolverWatchHooks {
  // Whether the background check runs (the "no win from here" switch); none: always.
  std::function<bool()> enabled;
  // The player's undo (the controller's TableUndo).
  std::function<void()> undo;
  // A new verdict arrived for the position on the table.
  std::function<void(solver::Verdict)> verdict;
};

class SolverWatch : public eng::Behaviour {
 public:
  static constexpr uint64_t kStates = 1'000'000;

  // `game` must outlive the watch.
  SolverWatch(Game& game, SolverWatchHooks hooks);
  ~SolverWatch() override;

  void Update(float dt) override;

  // The verdict on the position on the table; none while it is being searched, for a table not
  // in play or with the check off.
  std::optional<solver::Verdict> verdict() const { return verdict_; }
  // The winning line from the position on the table, when it was proved winnable.
  const std::vector<solver::Move>& line() const { return line_; }
  // The length of the action log at the latest position of this game proved winnable before the
  // current one; none when no earlier position was.
  std::optional<size_t> LastWinnable() const;
  // Undoes back to LastWinnable(); answers false when there is none. A change of the deal stops it.
  bool Rewind();
  bool Rewinding() const { return rewindTo_.has_value(); }

 private:
  void Ask();
  void Take(const solver::Answer& answer);
  void StepRewind();

  Game& game_;
  SolverWatchHooks hooks_;
  std::unique_ptr<solver::SolverWorker> worker_;
  uint64_t revision_ = UINT64_MAX;
  uint64_t ticket_ = 0;
  size_t askedAt_ = 0;
  std::optional<solver::Verdict> verdict_;
  std::vector<solver::Move> line_;
  // By length of the action log: 1 proved winnable, 0 not (or not known).
  std::vector<uint8_t> winnable_;
  std::optional<size_t> rewindTo_;
};
