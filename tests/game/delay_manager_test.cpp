#include "flow/delay_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/scene.h"
#include "engine/wake.h"

namespace {

using Log = std::vector<std::string>;

// A scene of its own with the service on first use; Pass runs one frame's update pass.
class DelayManagerTest : public ::testing::Test {
 protected:
  DelayManagerTest() { eng::Scene::SetActive(&scene); }

  DelayManager& service() { return *DelayManager::Instance(); }
  void Pass(float dt) {
    scene.RunUpdate(dt);
    scene.FlushDestroyed();
  }
  std::function<void()> Record(std::string tag) {
    return [this, tag] { log.push_back(tag); };
  }

  eng::Scene scene{eng::Vec2{540, 960}};
  Log log;
};

}  // namespace

TEST_F(DelayManagerTest, InstanceIsCreatedOnceUnderTheRootAndRebuiltAfterItsNodeGoes) {
  DelayManager* first = DelayManager::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(DelayManager::Instance(), first);
  EXPECT_EQ(first->node().name(), "DelayManager");
  EXPECT_EQ(first->node().parent(), &scene.root());
  EXPECT_EQ(scene.root().ChildCount(), 1u);

  eng::Handle<DelayManager> old(first);
  first->DelayCallBack(0, Record("old"));
  first->DestroySelf();
  DelayManager* second = DelayManager::Instance();
  Pass(1);
  EXPECT_FALSE(old.Alive());
  EXPECT_TRUE(log.empty());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(DelayManager::Instance(), second);
  EXPECT_EQ(scene.root().ChildCount(), 1u);
}

TEST(DelayManagerWithoutScene, InstanceAnswersNullAndLogs) {
  eng::LogCapture capture;
  ASSERT_EQ(eng::Scene::Active(), nullptr);
  EXPECT_EQ(DelayManager::Instance(), nullptr);
  EXPECT_TRUE(capture.Contains("DelayManager"));
}

TEST_F(DelayManagerTest, ZeroDelayFiresOnceAtTheNextPass) {
  DelayHandle entry = service().DelayCallBack(0, Record("f"));
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(entry.IsRun());
  Pass(0.016f);
  EXPECT_EQ(log, (Log{"f"}));
  EXPECT_FALSE(entry.IsRun());
  Pass(0.016f);
  Pass(0.016f);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(DelayManagerTest, FiringCountsFollowDelayAndLoop) {
  struct Case {
    float delay;
    int loop;
    float dt;
    int passes;
    std::vector<int> fires_on;  // 1-based passes
  };
  const std::vector<Case> cases = {
      {4, 0, 1, 13, {4, 8, 12}},             // forever, every four seconds
      {1, 3, 1, 6, {1, 2, 3}},               // three times, then idle
      {1, 1, 10, 3, {1}},                    // a long frame fires once
      {1, 0, 0.75f, 4, {2, 4}},              // the excess of a long frame is not carried
      {1, 0, 1.0f / 60.0f, 121, {60, 120}},  // sixty frames of 1/60 s make a second
      {1, 0, 1.0f / 50.0f, 101, {50, 100}},  // and fifty of 1/50 s, whose sum falls a hair short
      {0.5f, 2, 0.25f, 8, {2, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("delay " + std::to_string(c.delay) + " loop " + std::to_string(c.loop) + " dt " +
                 std::to_string(c.dt));
    std::vector<int> fired;
    int pass = 0;
    DelayHandle entry = service().DelayCallBack(c.delay, [&] { fired.push_back(pass); }, c.loop);
    for (pass = 1; pass <= c.passes; ++pass) Pass(c.dt);
    EXPECT_EQ(fired, c.fires_on);
    EXPECT_EQ(entry.IsRun(), c.loop == 0);
    entry.Stop();
  }
}

TEST_F(DelayManagerTest, PausedTimersHoldAndIgnorePauseKeepsRunning) {
  DelayHandle held = service().DelayCallBack(1, Record("held"));
  service().DelayCallBack(1, Record("ignores"), 0, true);
  DelayHandle single = service().DelayCallBack(1, Record("single"));
  Pass(0.5f);
  service().PasueAll();
  Pass(1);
  Pass(1);
  EXPECT_EQ(log, (Log{"ignores", "ignores"}));
  service().UnPasueAll();
  single.Pause();
  Pass(0.5f);  // held resumes from 0.5 s
  EXPECT_EQ(log, (Log{"ignores", "ignores", "held"}));
  EXPECT_FALSE(held.IsRun());
  single.UnPause();
  Pass(0.5f);
  EXPECT_EQ(log, (Log{"ignores", "ignores", "held", "ignores", "single"}));
}

TEST_F(DelayManagerTest, PassServesInListOrderAndAppendedEntriesInTheSamePass) {
  DelayManager& s = service();
  s.DelayCallBack(1, Record("zero"));  // entry 0: fires first and goes idle in the same pass
  s.DelayCallBack(1, [&] {
    log.push_back("first");
    s.DelayCallBack(0, Record("reused"));  // takes idle entry 0, already passed
    s.DelayCallBack(0, Record("appended"));
  });
  s.DelayCallBack(1, Record("second"));
  Pass(1);
  EXPECT_EQ(log, (Log{"zero", "first", "second", "appended"}));
  EXPECT_EQ(s.entries().size(), 4u);
  Pass(1);
  EXPECT_EQ(log, (Log{"zero", "first", "second", "appended", "reused"}));
}

TEST_F(DelayManagerTest, FinishedEntriesAreReusedAndTheirOldHandlesStopNothing) {
  DelayManager& s = service();
  DelayHandle a = s.DelayCallBack(0, Record("a"));
  Pass(1);
  ASSERT_FALSE(a.IsRun());
  DelayHandle b = s.DelayCallBack(5, Record("b"));
  EXPECT_EQ(s.entries().size(), 1u);  // b took a's idle entry
  a.Stop();
  EXPECT_FALSE(a.IsRun());
  EXPECT_TRUE(b.IsRun());
  DelayHandle c = s.DelayCallBack(5, Record("c"));
  EXPECT_EQ(s.entries().size(), 2u);
  s.StopAll();
  EXPECT_FALSE(b.IsRun());
  EXPECT_FALSE(c.IsRun());
  DelayHandle d = s.DelayCallBack(1, Record("d"));
  EXPECT_EQ(s.entries().size(), 2u);
  for (const DelayHandle& stale : {a, b, c}) {
    stale.Stop();
    stale.Pause();
  }
  EXPECT_TRUE(d.IsRun());
  Pass(10);
  EXPECT_EQ(log, (Log{"a", "d"}));
}

TEST_F(DelayManagerTest, LiveHandleStopsItsCallAndLeavesTheOthers) {
  DelayManager& s = service();
  DelayHandle kept = s.DelayCallBack(1, Record("kept"), 0);
  DelayHandle stopped = s.DelayCallBack(1, Record("stopped"), 0);
  Pass(1);
  stopped.Stop();
  EXPECT_FALSE(stopped.IsRun());
  EXPECT_TRUE(kept.IsRun());  // a repeating call keeps its handle across firings
  Pass(1);
  EXPECT_EQ(log, (Log{"kept", "stopped", "kept"}));
}

TEST_F(DelayManagerTest, HandleOutlivesItsServiceAndAnEmptyOneNamesNothing) {
  DelayHandle none;
  none.Stop();
  EXPECT_FALSE(none.IsRun());
  DelayHandle orphan = service().DelayCallBack(1, Record("orphan"));
  service().DestroySelf();
  Pass(0);
  EXPECT_FALSE(orphan.IsRun());
  orphan.Stop();
  orphan.UnPause();
  EXPECT_TRUE(log.empty());
}

TEST_F(DelayManagerTest, DestroyedDependencyStopsTheEntryWithoutCalling) {
  struct Probe : eng::Component {};
  eng::Node* kept = scene.root().AddChild("Kept");
  eng::Node* doomed = scene.root().AddChild("Doomed");
  eng::Node* holder = scene.root().AddChild("Holder");
  Probe* probe = holder->AddComponent<Probe>();

  DelayHandle onKept = service().DelayCallBack(1, Record("kept"), {kept});
  DelayHandle onBoth = service().DelayCallBack(1, Record("both"), {kept, doomed});
  DelayHandle onProbe = service().DelayCallBack(1, Record("probe"), {probe});
  doomed->Destroy();
  scene.root().DestroyChildNow(holder);
  Pass(0.5f);  // not yet due: nothing is checked
  EXPECT_TRUE(onBoth.IsRun());
  Pass(0.5f);
  EXPECT_EQ(log, (Log{"kept"}));
  EXPECT_FALSE(onKept.IsRun());
  EXPECT_FALSE(onBoth.IsRun());
  EXPECT_FALSE(onProbe.IsRun());
}

TEST_F(DelayManagerTest, CallbackMayStopItsOwnEntryAndRescheduleIntoIt) {
  DelayManager& s = service();
  DelayHandle self;
  const std::string tag(64, 'x');  // a capture on the heap, used after the entry was stopped
  self = s.DelayCallBack(1, [this, &self, tag] {
    self.Stop();
    log.push_back(tag.substr(0, 4));
  }, 0);
  Pass(1);
  Pass(1);
  EXPECT_EQ(log, (Log{"xxxx"}));
  EXPECT_FALSE(self.IsRun());

  DelayHandle rescheduled;
  DelayHandle once = s.DelayCallBack(1, [&] {
    s.StopAll();
    rescheduled = s.DelayCallBack(2, Record("again"));
  });
  Pass(1);
  ASSERT_EQ(s.entries().size(), 1u);  // the pool handed the same entry back
  EXPECT_TRUE(rescheduled.IsRun());
  EXPECT_FALSE(once.IsRun());
  once.Stop();  // stale: the entry now carries the rescheduled call
  Pass(1);
  Pass(1);
  EXPECT_EQ(log, (Log{"xxxx", "again"}));
}

namespace {

// The earliest deadline asked for, in seconds from now; -1 for none.
double Asked(const eng::WakeRequests& wake) { return wake.SecondsToEarliest().value_or(-1); }

// A sleeping frame loop wakes for each due call: scheduling, every pass that leaves a call
// waiting, and a repeating call's next firing ask for its time; a paused or finished call asks
// for nothing.
TEST_F(DelayManagerTest, EachWaitingCallAsksTheLoopToWakeAtItsTime) {
  eng::WakeRequests wake;
  eng::WakeRequests::SetCurrent(&wake);
  const DelayHandle once = service().DelayCallBack(2.0f, Record("once"));
  EXPECT_NEAR(Asked(wake), 2.0, 0.25);
  wake.Clear();
  Pass(0.5f);
  EXPECT_NEAR(Asked(wake), 1.5, 0.25);

  once.Pause();
  wake.Clear();
  Pass(0.5f);
  EXPECT_EQ(Asked(wake), -1) << "a paused call asks for nothing";
  once.UnPause();
  EXPECT_TRUE(wake.now()) << "a resumed call gets a frame to ask again";

  wake.Clear();
  Pass(1.5f);
  EXPECT_EQ(log, Log{"once"});
  EXPECT_EQ(Asked(wake), -1) << "a finished call asks for nothing";

  service().DelayCallBack(1.0f, Record("again"), 0);
  wake.Clear();
  Pass(1.0f);
  EXPECT_EQ(log, (Log{"once", "again"}));
  EXPECT_NEAR(Asked(wake), 1.0, 0.25) << "a repeating call asks for its next firing";
  eng::WakeRequests::SetCurrent(nullptr);
}

}  // namespace
