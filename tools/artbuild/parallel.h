/*
 * Worker threads share one atomic counter that hands out job indices, so no job is claimed twice,
 * and the caller blocks until all of them have joined.
 */
#pragma once
// Runs independent jobs on all cores; the first failure is rethrown once every thread has stopped.
#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace artbuild {

inline void RunAll(const std::vector<std::function<void()>>& jobs) {
  std::atomic<size_t> next{0};
  std::exception_ptr failure;
  std::mutex failure_mutex;
  auto worker = [&] {
    for (size_t i = next++; i < jobs.size(); i = next++) {
      try {
        jobs[i]();
      } catch (...) {
        const std::lock_guard lock(failure_mutex);
        if (!failure) failure = std::current_exception();
        // Moving the counter to the end stops further claims; jobs already running still finish.
        next = jobs.size();
      }
    }
  };
  // hardware_concurrency may return 0, so at least one worker is started.
  const size_t count = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, std::max<size_t>(jobs.size(), 1));
  std::vector<std::thread> threads;
  for (size_t t = 0; t < count; ++t) threads.emplace_back(worker);
  for (std::thread& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace artbuild
