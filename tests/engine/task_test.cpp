/*
 * Checks the runner that drives coroutine tasks frame by frame: what runs inside Start, what each
 * Update resumes, and when a task's frame is destroyed. The small coroutines at the top report
 * through pointers to logs, flags and counters owned by the test, which must outlive the runner.
 * Start runs a task up to its first wait, the next Update belongs to that starting frame and
 * resumes nothing, and later Updates resume tasks in start order. That is why many tests call
 * Update twice before they expect progress.
 */
#include "engine/task.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/node.h"
#include "engine/scene.h"

using eng::Task;
using eng::TaskId;
using eng::TaskRunner;

namespace {

using Log = std::vector<std::string>;

// Sets a flag when destroyed, so a test sees the coroutine frame's locals go.
struct Witness {
  // Belongs to the test and must outlive the coroutine frame, since the destructor writes through
  // it.
  bool* destroyed;
  ~Witness() { *destroyed = true; }
};

// The tag is taken by value, so the coroutine frame owns a copy and the caller's temporary may die
// while the task is suspended. With 0 steps the body never suspends.
Task Steps(Log* log, std::string tag, int steps) {
  for (int i = 0; i < steps; ++i) {
    log->push_back(tag + std::to_string(i));
    co_await eng::NextFrame{};
  }
  log->push_back(tag + ":end");
}

Task WaitSeconds(float seconds, bool* resumed) {
  co_await eng::Seconds(seconds);
  *resumed = true;
}

Task WaitUntil(const bool* flag, int* resumes) {
  co_await eng::Until([flag] { return *flag; });
  ++*resumes;
}

// Two waits tell three states apart: dropped before resuming, resumed but still suspended at the
// second wait, and finished.
Task Guarded(bool* destroyed, bool* resumed) {
  Witness w{destroyed};
  co_await eng::NextFrame{};
  *resumed = true;
  co_await eng::NextFrame{};
}

Task Throwing(Log* log) {
  log->push_back("before");
  co_await eng::NextFrame{};
  throw std::runtime_error("boom");
}

Task Spawner(TaskRunner* runner, Log* log) {
  co_await eng::NextFrame{};
  log->push_back("outer");
  // Runs in the middle of the runner's own pass, so its list of tasks grows while it is being
  // walked.
  runner->Start(nullptr, Steps(log, "inner", 1));
  log->push_back("outer:after-start");
  co_await eng::NextFrame{};
  log->push_back("outer:end");
}

// The id is passed by pointer because Start returns it only after the body has run to its first
// wait. It is read after that wait, when the test has stored it.
Task StopsItself(TaskRunner* runner, const TaskId* self, bool* destroyed, int* resumes) {
  Witness w{destroyed};
  while (true) {
    co_await eng::NextFrame{};
    ++*resumes;
    // The body is still running when it is stopped and goes on to its next co_await, so the frame
    // can't be freed inside this call.
    runner->Stop(*self);
  }
}

Task Stopper(TaskRunner* runner, const TaskId* victim) {
  co_await eng::NextFrame{};
  runner->Stop(*victim);
}

}  // namespace

TEST(TaskRunner, ResumesInStartOrderOncePerFrameAndNotInTheStartingFrame) {
  TaskRunner runner;
  Log log;
  runner.Start(nullptr, Steps(&log, "a", 2));
  runner.Start(nullptr, Steps(&log, "b", 1));
  runner.Start(nullptr, Steps(&log, "c", 3));
  EXPECT_EQ(log, (Log{"a0", "b0", "c0"}));
  runner.Update(0.1f);  // the frame the tasks were started in
  EXPECT_EQ(log, (Log{"a0", "b0", "c0"}));
  runner.Update(0.1f);
  EXPECT_EQ(log, (Log{"a0", "b0", "c0", "a1", "b:end", "c1"}));
  EXPECT_EQ(runner.size(), 2u);
  runner.Update(0.1f);
  runner.Update(0.1f);
  // The third Update adds "a:end" and "c2", the fourth "c:end".
  EXPECT_EQ(log, (Log{"a0", "b0", "c0", "a1", "b:end", "c1", "a:end", "c2", "c:end"}));
  EXPECT_EQ(runner.size(), 0u);
}

TEST(TaskRunner, TaskThatFinishesAtOnceIsNotKept) {
  TaskRunner runner;
  Log log;
  // Id 0 means that nothing was kept: the body ran to its end inside Start. An empty Task gives
  // the same answer.
  EXPECT_EQ(runner.Start(nullptr, Steps(&log, "x", 0)), 0u);
  EXPECT_EQ(log, (Log{"x:end"}));
  EXPECT_EQ(runner.size(), 0u);
  EXPECT_EQ(runner.Start(nullptr, Task{}), 0u);
}

TEST(TaskRunner, SecondsResumesOnTheFrameTheDurationsReachTheWait) {
  struct Case {
    float seconds;
    std::vector<float> frames;  // durations of the frames after the starting one
    size_t resumes_on;          // 1-based index into frames
  };
  // 0.25 + 0.5 + 0.25 reaches 1 on frame 3, while three frames of 0.3 fall short and need a
  // fourth. A wait of 0 still takes one frame. Sums of float steps such as 1/60 may miss the whole
  // second by a hair, yet the wait must end on frame 60; the spare frame at the end would show it
  // coming late.
  const std::vector<Case> cases = {
      {1.0f, {0.25f, 0.5f, 0.25f, 0.25f}, 3},
      {1.0f, {0.3f, 0.3f, 0.3f, 0.3f}, 4},
      {0.5f, {0.75f, 0.1f}, 1},
      {0.0f, {0.01f, 0.01f}, 1},
      {1.0f, std::vector<float>(61, 1.0f / 60.0f), 60},
      {1.0f, std::vector<float>(51, 1.0f / 50.0f), 50},
      {2.0f, std::vector<float>(241, 1.0f / 120.0f), 240},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("seconds " + std::to_string(c.seconds) + ", first frame " + std::to_string(c.frames[0]));
    TaskRunner runner;
    bool resumed = false;
    runner.Start(nullptr, WaitSeconds(c.seconds, &resumed));
    runner.Update(100.0f);  // the starting frame's duration must not count
    ASSERT_FALSE(resumed);
    // Stays 0 if the task never resumes, which matches no case.
    size_t resumedOn = 0;
    for (size_t i = 0; i < c.frames.size() && !resumed; ++i) {
      runner.Update(c.frames[i]);
      if (resumed) resumedOn = i + 1;
    }
    EXPECT_EQ(resumedOn, c.resumes_on);
  }
}

TEST(TaskRunner, SecondsStartsCountingAfreshAtEveryWait) {
  // Two waits of 0.5 s with frames of 0.375 s: the leftover of the first wait is not carried over.
  TaskRunner runner;
  Log log;
  // The log comes in as a parameter, which is copied into the coroutine frame; a capture would
  // live in the lambda object instead.
  auto twice = [](Log* l) -> Task {
    co_await eng::Seconds(0.5f);
    l->push_back("first");
    co_await eng::Seconds(0.5f);
    l->push_back("second");
  };
  runner.Start(nullptr, twice(&log));
  runner.Update(0.375f);
  std::vector<size_t> sizes;
  for (int i = 0; i < 4; ++i) {
    runner.Update(0.375f);
    sizes.push_back(log.size());
  }
  // The sums are 0.375, then 0.75, which ends the first wait, then 0.375 and 0.75 again. Carrying
  // over the extra 0.25 would end the second wait one frame early, at 0.625.
  EXPECT_EQ(sizes, (std::vector<size_t>{0, 1, 1, 2}));
}

TEST(TaskRunner, UntilTestsOncePerFrameAndSkipsTheWaitWhenAlreadyTrue) {
  TaskRunner runner;
  bool flag = false;
  int resumes = 0;
  runner.Start(nullptr, WaitUntil(&flag, &resumes));
  runner.Update(0.1f);
  runner.Update(0.1f);
  EXPECT_EQ(resumes, 0);
  flag = true;
  runner.Update(0.1f);
  EXPECT_EQ(resumes, 1);
  EXPECT_EQ(runner.size(), 0u);

  int atOnce = 0;
  // The flag is already true, so the task ends inside Start and no id is issued.
  EXPECT_EQ(runner.Start(nullptr, WaitUntil(&flag, &atOnce)), 0u);
  EXPECT_EQ(atOnce, 1);
}

TEST(TaskRunner, DestroyedHostDropsItsTasksAndDestroysTheirLocals) {
  // Destroy without a flush leaves the node in memory, and DestroyChildNow frees it at once; the
  // runner must treat both as gone.
  for (bool deferred : {true, false}) {
    SCOPED_TRACE(deferred ? "Destroy" : "DestroyChildNow");
    eng::Scene scene({100, 100});
    eng::Node* host = scene.root().AddChild("Host");
    eng::Node* other = scene.root().AddChild("Other");
    TaskRunner runner;
    bool hostLocalsGone = false, hostResumed = false, otherLocalsGone = false, otherResumed = false;
    bool freeLocalsGone = false, freeResumed = false;
    const TaskId id = runner.Start(host, Guarded(&hostLocalsGone, &hostResumed));
    runner.Start(other, Guarded(&otherLocalsGone, &otherResumed));
    runner.Start(nullptr, Guarded(&freeLocalsGone, &freeResumed));
    runner.Update(0.1f);
    if (deferred)
      host->Destroy();
    else
      scene.root().DestroyChildNow(host);
    runner.Update(0.1f);
    EXPECT_TRUE(hostLocalsGone);
    EXPECT_FALSE(hostResumed);
    EXPECT_FALSE(runner.Running(id));
    EXPECT_TRUE(otherResumed);
    EXPECT_TRUE(freeResumed);
    // Resumed once and now suspended at the second wait, as is the task without a host.
    EXPECT_FALSE(otherLocalsGone);
    EXPECT_EQ(runner.size(), 2u);
  }
}

TEST(TaskRunner, StartOnAGoneHostRunsNothing) {
  eng::Scene scene({100, 100});
  eng::Node* host = scene.root().AddChild("Host");
  host->Destroy();
  TaskRunner runner;
  Log log;
  // The host is destroyed but not flushed, and even the part before the first wait must not run.
  EXPECT_EQ(runner.Start(host, Steps(&log, "x", 1)), 0u);
  EXPECT_TRUE(log.empty());
}

TEST(TaskRunner, StopAndStopAllDestroyFramesAndIgnoreStaleIds) {
  eng::Scene scene({100, 100});
  eng::Node* host = scene.root().AddChild("Host");
  TaskRunner runner;
  bool a = false, b = false, c = false, resumed = false;
  const TaskId first = runner.Start(host, Guarded(&a, &resumed));
  runner.Start(host, Guarded(&b, &resumed));
  const TaskId free = runner.Start(nullptr, Guarded(&c, &resumed));
  runner.Stop(first);
  EXPECT_TRUE(a);
  EXPECT_FALSE(b);
  runner.Stop(first);      // stale
  runner.Stop(free + 99);  // never issued
  // Null does not select the tasks started without a host.
  runner.StopAll(nullptr);
  EXPECT_FALSE(c);
  runner.StopAll(host);
  EXPECT_TRUE(b);
  EXPECT_FALSE(c);
  runner.Update(0.1f);
  runner.Update(0.1f);
  EXPECT_TRUE(resumed);  // only the unhosted one
  EXPECT_TRUE(runner.Running(free));
  EXPECT_EQ(runner.size(), 1u);
}

TEST(TaskRunner, TaskStartedDuringUpdateRunsAtOnceAndResumesNextFrame) {
  TaskRunner runner;
  Log log;
  runner.Start(nullptr, Spawner(&runner, &log));
  runner.Update(0.1f);
  runner.Update(0.1f);
  // "inner0" lands between the outer lines because Start runs the new task on the spot, but the
  // same pass does not resume it.
  EXPECT_EQ(log, (Log{"outer", "inner0", "outer:after-start"}));
  runner.Update(0.1f);
  EXPECT_EQ(log, (Log{"outer", "inner0", "outer:after-start", "outer:end", "inner:end"}));
  EXPECT_EQ(runner.size(), 0u);
}

TEST(TaskRunner, TaskStoppedFromInsideAPassIsNeverResumedAgain) {
  TaskRunner runner;
  bool selfGone = false, victimGone = false, victimResumed = false;
  int selfResumes = 0;
  TaskId self = 0, victim = 0;
  self = runner.Start(nullptr, StopsItself(&runner, &self, &selfGone, &selfResumes));
  runner.Start(nullptr, Stopper(&runner, &victim));
  victim = runner.Start(nullptr, Guarded(&victimGone, &victimResumed));
  runner.Update(0.1f);
  // The stopper was started before its victim, so it runs first and the victim is stopped before
  // its turn in this very pass.
  runner.Update(0.1f);
  EXPECT_EQ(selfResumes, 1);
  EXPECT_TRUE(selfGone);
  EXPECT_TRUE(victimGone);
  EXPECT_FALSE(victimResumed);
  runner.Update(0.1f);
  EXPECT_EQ(selfResumes, 1);
  EXPECT_EQ(runner.size(), 0u);
}

TEST(TaskRunner, ExceptionIsLoggedAndEndsOnlyThatTask) {
  eng::LogCapture capture;
  TaskRunner runner;
  Log log;
  runner.Start(nullptr, Throwing(&log));
  runner.Start(nullptr, Steps(&log, "ok", 2));
  runner.Update(0.1f);
  EXPECT_NO_THROW(runner.Update(0.1f));
  EXPECT_TRUE(capture.Contains("boom"));
  EXPECT_EQ(runner.size(), 1u);
  runner.Update(0.1f);
  // "ok1" comes from the pass in which the other task threw, so the pass went on past the
  // exception.
  EXPECT_EQ(log, (Log{"before", "ok0", "ok1", "ok:end"}));
}

TEST(TaskRunner, ThrowingWaitConditionEndsTheTask) {
  eng::LogCapture capture;
  TaskRunner runner;
  bool destroyed = false;
  int calls = 0;
  auto task = [](bool* gone, int* n) -> Task {
    Witness w{gone};
    co_await eng::Until([n] {
      // The first call is made when the wait begins, inside Start, and returns false. The second
      // comes from the runner's own pass, so the throw happens outside the coroutine body.
      if (++*n > 1) throw std::runtime_error("bad condition");
      return false;
    });
  };
  runner.Start(nullptr, task(&destroyed, &calls));
  runner.Update(0.1f);
  EXPECT_NO_THROW(runner.Update(0.1f));
  EXPECT_TRUE(destroyed);
  EXPECT_TRUE(capture.Contains("bad condition"));
  EXPECT_EQ(runner.size(), 0u);
}

TEST(TaskRunner, DestroyingTheRunnerDestroysUnfinishedFrames) {
  // Declared outside the block because the frame's destructor writes here while the runner goes.
  bool destroyed = false, resumed = false;
  {
    TaskRunner runner;
    runner.Start(nullptr, Guarded(&destroyed, &resumed));
  }
  EXPECT_TRUE(destroyed);
  EXPECT_FALSE(resumed);
}
