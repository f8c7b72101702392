#pragma once
// Runs the solver on a thread of its own, one question at a time: a new question cancels the one
// being searched, and only the answer to the latest question is kept. The owner takes answers on
// its own thread; the worker never calls into it except through `wake`, which it calls on the
// worker thread once an answer is ready (it must be safe to call from any thread).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "solver/solver.h"

namespace solver {

struct Answer {
  // The ticket Submit gave the question.
  uint64_t ticket = 0;
  Result result;
  // Wall time of the search, for display and logs only.
  double ms = 0;
};

class SolverWorker {
 public:
  explicit SolverWorker(std::function<void()> wake = {});
  // Cancels the running search and waits for the thread.
  ~SolverWorker();
  SolverWorker(const SolverWorker&) = delete;
  SolverWorker& operator=(const SolverWorker&) = delete;

  // Asks about `position`; the search running for an earlier question is cancelled and that
  // question is dropped. Answers the question's ticket (never 0).
  uint64_t Submit(const Position& position, uint64_t maxStates);
  // Drops every question: the running search is cancelled and no answer for it is kept.
  void Cancel();
  // The answer to the latest question, once, when it is ready.
  std::optional<Answer> TakeAnswer();
  // A question is being searched or waits.
  bool Busy() const;
  // The ticket of the latest question, 0 before the first or after Cancel.
  uint64_t LatestTicket() const;

 private:
  void Loop();

  std::function<void()> wake_;
  mutable std::mutex mutex_;
  std::condition_variable wakeWorker_;
  std::optional<Position> pending_;
  uint64_t pendingStates_ = 0;
  uint64_t ticket_ = 0;
  uint64_t running_ = 0;
  std::optional<Answer> answer_;
  std::atomic<bool> cancel_{false};
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace solver
