/*
 * One background thread serves a single-slot queue: Submit overwrites the pending question and
 * takes a new ticket, Loop searches it with the mutex released, and TakeAnswer moves the result
 * out. The mutex guards question, ticket and answer; cancel_ is atomic because the unlocked search
 * is handed a pointer to it.
 */
#include "solver/solver_worker.h"

#include <chrono>
#include <utility>

namespace solver {

SolverWorker::SolverWorker(std::function<void()> wake) : wake_(std::move(wake)) {
  thread_ = std::thread([this] { Loop(); });
}

SolverWorker::~SolverWorker() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    pending_.reset();
  }
  cancel_ = true;
  wakeWorker_.notify_all();
  thread_.join();
}

uint64_t SolverWorker::Submit(const Position& position, uint64_t maxStates) {
  std::lock_guard lock(mutex_);
  pending_ = position;
  pendingStates_ = maxStates;
  answer_.reset();
  if (running_ != 0) cancel_ = true;
  wakeWorker_.notify_all();
  return ++ticket_;
}

void SolverWorker::Cancel() {
  std::lock_guard lock(mutex_);
  pending_.reset();
  answer_.reset();
  // The new number makes a running search's ticket stale, so Loop drops its result even if the
  // search finished before the flag was raised.
  ++ticket_;
  if (running_ != 0) cancel_ = true;
}

std::optional<Answer> SolverWorker::TakeAnswer() {
  std::lock_guard lock(mutex_);
  return std::exchange(answer_, std::nullopt);
}

bool SolverWorker::Busy() const {
  std::lock_guard lock(mutex_);
  return pending_.has_value() || running_ != 0;
}

uint64_t SolverWorker::LatestTicket() const {
  std::lock_guard lock(mutex_);
  return ticket_;
}

void SolverWorker::Loop() {
  std::unique_lock lock(mutex_);
  while (true) {
    wakeWorker_.wait(lock, [this] { return stop_ || pending_.has_value(); });
    if (stop_) return;
    const Position position = std::move(*pending_);
    pending_.reset();
    const uint64_t ticket = ticket_;
    running_ = ticket;
    // Cleared under the same lock that sets running_: a later Submit or Cancel sees a search
    // running, and its cancel cannot be overwritten here.
    cancel_ = false;
    Limits limits;
    limits.maxStates = pendingStates_;
    limits.cancel = &cancel_;
    lock.unlock();
    const auto start = std::chrono::steady_clock::now();
    Result result = Solve(position, limits);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    lock.lock();
    running_ = 0;
    // An answer to a question asked since, or dropped, is no answer.
    if (result.cancelled || ticket != ticket_ || stop_) continue;
    answer_ = Answer{ticket, std::move(result), ms};
    lock.unlock();
    // Called unlocked, so the callback may call TakeAnswer without deadlocking.
    if (wake_) wake_();
    lock.lock();
  }
}

}  // namespace solver
