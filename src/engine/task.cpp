#include "engine/task.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "engine/log.h"
#include "engine/node.h"

namespace eng {
namespace {

TaskRunner* g_current = nullptr;

// Frame durations are floats: thirty frames of 1/60 s must count as half a second although their
// float sum falls a hair short, so waits accept this much.
constexpr double kTimeTolerance = 1e-4;

std::string DescribeCurrentException() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace

Task& Task::operator=(Task&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(o.handle_, {});
  }
  return *this;
}

Task::~Task() {
  if (handle_) handle_.destroy();
}

void Task::promise_type::unhandled_exception() {
  LogError("task ended by an exception: " + DescribeCurrentException());
}

TaskRunner* TaskRunner::Current() { return g_current; }
void TaskRunner::SetCurrent(TaskRunner* runner) { g_current = runner; }

TaskRunner::~TaskRunner() {
  closing_ = true;
  ++busy_;
  for (size_t i = 0; i < entries_.size(); ++i) Drop(i);
  --busy_;
}

TaskId TaskRunner::Start(Node* host, Task task) {
  Task::Handle_t handle = task.release();
  if (!handle) return 0;
  if (closing_ || handle.done() || (host && host->destroyed())) {
    handle.destroy();
    return 0;
  }
  const TaskId id = next_id_++;
  entries_.push_back(Entry{id, Handle<Node>(host), host != nullptr, handle, frame_});
  Resume(entries_.size() - 1);
  Sweep();
  return Running(id) ? id : 0;
}

void TaskRunner::Stop(TaskId id) {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].id == id) StopAt(i);
  Sweep();
}

void TaskRunner::StopAll(const Node* host) {
  if (!host) return;
  // Destroying one frame may start tasks for the same host; the index walk reaches them too.
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].hosted && entries_[i].host.Get() == host) StopAt(i);
  Sweep();
}

void TaskRunner::Update(float dt) {
  if (updating_) return;  // a task cannot run a frame inside a frame
  updating_ = true;
  delta_ = dt;
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i)
    if (Due(i, dt)) Resume(i);
  ++frame_;
  updating_ = false;
  Sweep();
}

bool TaskRunner::Running(TaskId id) const {
  const Entry* e = Find(id);
  return e && !e->stop_requested;
}

size_t TaskRunner::size() const {
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                           [](const Entry& e) { return e.handle && !e.stop_requested; }));
}

const TaskRunner::Entry* TaskRunner::Find(TaskId id) const {
  for (const Entry& e : entries_)
    if (e.id == id && e.handle) return &e;
  return nullptr;
}

TaskRunner::Entry* TaskRunner::Find(TaskId id) {
  return const_cast<Entry*>(std::as_const(*this).Find(id));
}

bool TaskRunner::HostGone(const Entry& e) const {
  if (!e.hosted) return false;
  const Node* host = e.host.Get();
  return !host || host->destroyed();
}

// Whether entry `index` should resume in this pass; drops it when its host is gone.
bool TaskRunner::Due(size_t index, float dt) {
  Entry& e = entries_[index];
  if (!e.handle || e.running || e.stop_requested) return false;
  if (HostGone(e)) {
    Drop(index);
    return false;
  }
  if (e.start_frame == frame_) return false;
  const Task::Wait& wait = e.handle.promise().wait;
  switch (wait.kind) {
    case Task::Wait::Kind::None:
    case Task::Wait::Kind::Frame: return true;
    case Task::Wait::Kind::Seconds:
      e.waited += dt;
      return e.waited + kTimeTolerance >= wait.seconds;
    case Task::Wait::Kind::Until: return ConditionHolds(index);
  }
  return true;
}

// Tests the wait condition of entry `index`; a condition that throws ends the task.
bool TaskRunner::ConditionHolds(size_t index) {
  const std::function<bool()> condition = entries_[index].handle.promise().wait.until;
  if (!condition) return true;
  bool holds = false;
  ++busy_;
  try {
    holds = condition();
  } catch (...) {
    LogError("task ended by an exception in its wait condition: " + DescribeCurrentException());
    Drop(index);
  }
  --busy_;
  const Entry& e = entries_[index];
  return holds && e.handle && !e.stop_requested;
}

void TaskRunner::Resume(size_t index) {
  Task::Handle_t handle = entries_[index].handle;
  entries_[index].running = true;
  entries_[index].waited = 0;
  handle.promise().wait = {};
  ++busy_;
  handle.resume();
  --busy_;
  // The task may have started others meanwhile; the vector may have moved.
  Entry& e = entries_[index];
  e.running = false;
  if (handle.done() || e.stop_requested) Drop(index);
}

void TaskRunner::StopAt(size_t index) {
  Entry& e = entries_[index];
  if (!e.handle) return;
  if (e.running) {
    e.stop_requested = true;  // its frame is executing; Resume destroys it once it suspends
    return;
  }
  Drop(index);
}

// Destroys the entry's frame. Its locals' destructors run now and may start or stop tasks.
void TaskRunner::Drop(size_t index) {
  Task::Handle_t handle = std::exchange(entries_[index].handle, {});
  if (!handle) return;
  ++busy_;
  handle.destroy();
  --busy_;
}

void TaskRunner::Sweep() {
  if (busy_ > 0 || updating_) return;
  std::erase_if(entries_, [](const Entry& e) { return !e.handle; });
}

}  // namespace eng
