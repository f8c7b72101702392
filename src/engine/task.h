#pragma once
// Resumable tasks as C++20 coroutines, resumed once per frame by a TaskRunner. A task belongs to a
// host node and is destroyed, unfinished, when the host is destroyed or the task is stopped.
//
//   eng::Task Blink(Node& n) { while (true) { n.SetActive(!n.active_self()); co_await eng::Seconds(0.5f); } }
//   runner.Start(node, Blink(*node));
#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

#include "engine/handle.h"

namespace eng {

class Node;
class TaskRunner;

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
    void unhandled_exception();
  };

 private:
  Handle_t handle_;
};

// Awaitables usable inside a Task.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle_t h) const noexcept { h.promise().wait = {Task::Wait::Kind::Frame, 0, {}}; }
  void await_resume() const noexcept {}
};
struct Seconds {
  float seconds;
  explicit Seconds(float s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle_t h) const { h.promise().wait = {Task::Wait::Kind::Seconds, seconds, {}}; }
  void await_resume() const noexcept {}
};
struct Until {
  std::function<bool()> condition;
  explicit Until(std::function<bool()> c) : condition(std::move(c)) {}
  bool await_ready() const { return condition && condition(); }
  void await_suspend(Task::Handle_t h) const { h.promise().wait = {Task::Wait::Kind::Until, 0, condition}; }
  void await_resume() const noexcept {}
};

// Identifies a started task so it can be stopped; stale ids are ignored.
using TaskId = unsigned long long;

class TaskRunner {
 public:
  TaskRunner() = default;
  ~TaskRunner();
  TaskRunner(const TaskRunner&) = delete;
  TaskRunner& operator=(const TaskRunner&) = delete;

  static TaskRunner* Current();
  static void SetCurrent(TaskRunner* runner);

  // Runs the task up to its first wait at once, then once per frame; answers its id.
  TaskId Start(Node* host, Task task);
  void Stop(TaskId id);
  void StopAll(Node* host);
  // Resumes, in start order, every task whose wait is over; tasks of destroyed hosts are dropped.
  void Update(float dt);
  bool Running(TaskId id) const;
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    TaskId id;
    Handle<Node> host;
    bool hosted;
    Task::Handle_t handle;
    float waited = 0;
  };
  bool Step(Entry& e);
  std::vector<Entry> entries_;
  TaskId next_id_ = 1;
};

}  // namespace eng
