#pragma once
// A piece of work on a thread of its own whose answer the main thread takes once it is ready
// (a task waits for ready() a frame at a time). The thread holds a share of the job, so dropping
// the job never waits for the thread; its answer is then simply dropped with it.
#include <SDL.h>

#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace eng {

template <typename Result>
class BackgroundJob {
 public:
  // Runs `work` (a callable answering a Result) on a new thread.
  template <typename Work>
  static std::shared_ptr<BackgroundJob> Start(Work work) {
    auto job = std::make_shared<BackgroundJob>();
    std::thread([job, work = std::move(work)]() mutable {
      job->Finish(work());
      // SDL keeps an error text per thread; a thread SDL did not start must free it itself.
      SDL_TLSCleanup();
    }).detach();
    return job;
  }
  // A job answered at once, for callers that have nothing to wait for.
  static std::shared_ptr<BackgroundJob> Done(Result r) {
    auto job = std::make_shared<BackgroundJob>();
    job->Finish(std::move(r));
    return job;
  }

  bool ready() const {
    std::lock_guard lock(mutex_);
    return result_.has_value();
  }
  // The answer, once; call only when ready().
  Result Take() {
    std::lock_guard lock(mutex_);
    Result r = std::move(*result_);
    result_.reset();
    return r;
  }
  void Finish(Result r) {
    std::lock_guard lock(mutex_);
    result_ = std::move(r);
  }

 private:
  mutable std::mutex mutex_;
  std::optional<Result> result_;
};

}  // namespace eng
