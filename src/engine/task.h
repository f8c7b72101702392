#pragma once
// Resumable tasks as C++20 coroutines, resumed once per frame by a TaskRunner. A task belongs to a
// host node and is destroyed, unfinished, when the host is destroyed or the task is stopped.
//
//   eng::Task Blink(Node& n) { while (true) { n.SetActive(!n.active_self()); co_await eng::Seconds(0.5f); } }
//   runner.Start(node, Blink(*node));
#include <coroutine>
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/handle.h"

namespace eng {

class Node;
class TaskRunner;

// The coroutine type of a task. Owns its coroutine frame until a TaskRunner takes it over; a task
// that was never started is destroyed without running.
class Task {
 public:
  struct promise_type;
  using Handle_t = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle_t h) : handle_(h) {}
  Task(Task&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Task& operator=(Task&& o) noexcept;
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task();

  bool done() const { return !handle_ || handle_.done(); }
  // Gives up ownership of the coroutine frame.
  Handle_t release() { auto h = handle_; handle_ = {}; return h; }

  // What the task waits for before it may resume.
  struct Wait {
    enum class Kind { None, Frame, Seconds, Until } kind = Kind::None;
    float seconds = 0;
    std::function<bool()> until;
  };

  struct promise_type {
    Wait wait;
    Task get_return_object() { return Task{Handle_t::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    // Logs the exception; the task then ends as if it had returned.
    void unhandled_exception();
  };

 private:
  Handle_t handle_;
};

// Awaitables usable inside a Task.

// Resumes at the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle_t h) const noexcept { h.promise().wait = {Task::Wait::Kind::Frame, 0, {}}; }
  void await_resume() const noexcept {}
};
// Resumes at the first frame by which the frame durations since the wait began add up to `s`
// (always at least one frame later).
struct Seconds {
  float seconds;
  explicit Seconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle_t h) const { h.promise().wait = {Task::Wait::Kind::Seconds, seconds, {}}; }
  void await_resume() const noexcept {}
};
// Goes on at once if the condition already holds, else tests it once per frame and resumes at
// the first frame where it holds. A condition that throws ends the task (logged).
struct Until {
  std::function<bool()> condition;
  explicit Until(std::function<bool()> c) : condition(std::move(c)) {}
  bool await_ready() const { return !condition || condition(); }
  void await_suspend(Task::Handle_t h) const { h.promise().wait = {Task::Wait::Kind::Until, 0, condition}; }
  void await_resume() const noexcept {}
};

// Identifies a started task so it can be stopped; stale ids are ignored. 0 is never a task.
using TaskId = unsigned long long;

// Runs tasks: each is resumed at most once per frame, in start order, when its wait is over.
// Starting and stopping tasks from inside a task, a wait condition or a local's destructor is
// safe. A finished task is removed at once.
class TaskRunner {
 public:
  TaskRunner() = default;
  // Destroys every unfinished task's frame.
  ~TaskRunner();
  TaskRunner(const TaskRunner&) = delete;
  TaskRunner& operator=(const TaskRunner&) = delete;

  // The app's runner, for code that starts tasks without being handed one; null when no app runs.
  static TaskRunner* Current();
  static void SetCurrent(TaskRunner* runner);

  // Runs the task up to its first wait at once and answers its id. `host` may be null for a task
  // that belongs to no node; with a host the task is dropped (its frame destroyed, never resumed
  // again) at the first Update after the host is destroyed or marked for destruction, so the
  // destructors of its locals must not rely on the host. A task never resumes in the frame in
  // which it was started: its first Update is the one of the next frame. Answers 0 when nothing
  // was kept: the task was empty, finished at once, or its host is already gone.
  TaskId Start(Node* host, Task task);
  // Destroys the task's frame (a running task is destroyed as soon as it next suspends).
  void Stop(TaskId id);
  // Stops every task hosted by `host`; a null host stops nothing.
  void StopAll(const Node* host);
  // One frame of `dt` seconds: resumes, in start order, every task whose wait is over; tasks of
  // destroyed hosts are dropped. Tasks started during the pass wait for the next frame.
  void Update(float dt);
  bool Running(TaskId id) const;
  // The duration of the frame being run (the last Update's `dt`), for tasks that step by it.
  float delta() const { return delta_; }
  // Number of unfinished tasks.
  size_t size() const;

 private:
  float delta_ = 0;
  struct Entry {
    TaskId id;
    Handle<Node> host;
    bool hosted;
    Task::Handle_t handle;  // null once finished or stopped; the entry is then swept
    uint64_t start_frame;
    double waited = 0;
    bool running = false;
    bool stop_requested = false;
  };
  Entry* Find(TaskId id);
  const Entry* Find(TaskId id) const;
  bool HostGone(const Entry& e) const;
  bool Due(size_t index, float dt);
  bool ConditionHolds(size_t index);
  void Resume(size_t index);
  void StopAt(size_t index);
  void Drop(size_t index);
  void Sweep();

  std::vector<Entry> entries_;
  TaskId next_id_ = 1;
  uint64_t frame_ = 0;   // number of completed Update passes
  int busy_ = 0;         // > 0 while user code runs; entries are only swept at 0
  bool updating_ = false;
  bool closing_ = false;
};

}  // namespace eng
