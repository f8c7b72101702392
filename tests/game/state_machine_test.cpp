/*
 * Drives the game's state machine with probe states that record the calls they receive, so the
 * order of exits, entries and frame passes can be compared as text. The machine owns the
 * registered states and finds them by id; here the ids are 0 for Init, 4 for Player and 6 for
 * CompeleAni. InitState enters a state without leaving another, while ChangeState leaves the
 * current one first. Requests for unknown ids are logged and change nothing.
 */
#include "flow/state_machine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"
#include "flow/game_state.h"
#include "flow/state_base.h"

namespace {

using Trace = std::vector<std::string>;

// A state that writes every call it gets into a shared trace, as "<call> <id>".
class Probe : public StateBase {
 public:
  // The trace is held by reference, so several probes can write into one list and show the order
  // between them.
  Probe(uint32_t id, Trace& trace) : StateBase(id), trace_(trace) {}
  // Runs inside the entry, after it has been noted, which lets a test change state from within a
  // transition.
  std::function<void()> onEnter;
  int value = 0;

 protected:
  void _OnEnter() override {
    Note("enter");
    if (onEnter) onEnter();
  }
  void _OnExit() override { Note("exit"); }
  void _OnUpdate(float dt) override { Note("update", dt); }
  void _OnFixedUpdate(float dt) override { Note("fixed", dt); }
  void _OnLateUpdate(float dt) override { Note("late", dt); }

 private:
  void Note(const std::string& call) { trace_.push_back(call + " " + std::to_string(ID())); }
  // std::to_string prints a float with six decimals, so a step of 0.25 on state 4 reads "update 4
  // 0.250000".
  void Note(const std::string& call, float dt) { trace_.push_back(call + " " + std::to_string(ID()) + " " + std::to_string(dt)); }
  Trace& trace_;
};

// A state type the machine holds but GetState is not asked for.
class Other : public StateBase {
 public:
  using StateBase::StateBase;
};

// A machine with the start-up, waiting and completion states registered.
class StateMachineTest : public ::testing::Test {
 protected:
  // RegisterState takes ownership and returns the plain pointer, so probes[0], [1] and [2] are ids
  // 0, 4 and 6. No state is current yet.
  StateMachineTest() {
    for (GameState id : {GameState::Init, GameState::Player, GameState::CompeleAni})
      probes.push_back(machine.RegisterState(std::make_unique<Probe>(Id(id), trace)));
  }

  Probe& probe(GameState id) { return *machine.GetState<Probe>(id); }

  GameStateMachine machine;
  std::vector<Probe*> probes;
  Trace trace;
};

}  // namespace

TEST_F(StateMachineTest, TransitionsRunExitThenEnterAndRefuseUnknownIds) {
  struct Case {
    const char* what;
    std::function<void(GameStateMachine&, Trace& elsewhere)> act;
    Trace trace;
    std::vector<std::string> log;
    GameState current;
  };
  const Case cases[] = {
      {"another state", [](GameStateMachine& m, Trace&) { m.ChangeState(4); }, {"exit 0", "enter 4"}, {}, GameState::Player},
      {"the current id again", [](GameStateMachine& m, Trace&) { m.ChangeState(0); }, {"exit 0", "enter 0"}, {}, GameState::Init},
      {"an enum id", [](GameStateMachine& m, Trace&) { m.ChangeState(GameState::CompeleAni); }, {"exit 0", "enter 6"}, {},
       GameState::CompeleAni},
      {"an unknown id", [](GameStateMachine& m, Trace&) { m.ChangeState(99); }, {}, {"The state99 is not find"}, GameState::Init},
      {"init without leaving", [](GameStateMachine& m, Trace&) { m.InitState(4); }, {"enter 4"}, {}, GameState::Player},
      {"init of an unknown id", [](GameStateMachine& m, Trace&) { m.InitState(99); }, {}, {"The state is not find"},
       GameState::Init},
      {"an unregistered object with a known id",
       [](GameStateMachine& m, Trace& elsewhere) {
         // Only the id of the object passed in counts: the registered state 4 is entered, and this
         // one's own trace has to stay empty.
         Probe stranger(4, elsewhere);
         m.ChangeState(stranger);
       },
       {"exit 0", "enter 4"}, {}, GameState::Player},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameStateMachine m;
    Trace t, elsewhere;
    for (GameState id : {GameState::Init, GameState::Player, GameState::CompeleAni})
      m.RegisterState(std::make_unique<Probe>(Id(id), t));
    m.InitState(GameState::Init);
    // Drops the "enter 0" of the setup, so the expected traces hold only what the act caused.
    t.clear();
    eng::LogCapture log;
    c.act(m, elsewhere);
    EXPECT_EQ(t, c.trace);
    EXPECT_EQ(log.lines(), c.log);
    EXPECT_TRUE(elsewhere.empty());
    EXPECT_TRUE(m.IsState(c.current));
    EXPECT_EQ(m.GetCurrentState()->ID(), Id(c.current));
  }
}

TEST_F(StateMachineTest, ASecondStateWithATakenIdIsDroppedAndTheFirstKept) {
  eng::LogCapture log;
  Trace late;
  // The second probe writes to its own trace, so any call that reached it instead of the first
  // would show up there.
  EXPECT_EQ(machine.RegisterState(std::make_unique<Probe>(4, late)), nullptr);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"The state is registered"});
  EXPECT_EQ(machine.StateDictionary().size(), 3u);
  EXPECT_EQ(machine.GetState<Probe>(4), probes[1]);
  machine.InitState(4);
  EXPECT_EQ(trace, Trace{"enter 4"});
  EXPECT_TRUE(late.empty());
}

TEST_F(StateMachineTest, RegisteredStatesKnowTheirMachine) {
  for (Probe* p : probes) {
    EXPECT_EQ(p->stateMachine(), &machine);
    EXPECT_EQ(p->StateMachine(), &machine);
  }
  Probe loose(1, trace);
  EXPECT_EQ(loose.stateMachine(), nullptr);
  EXPECT_EQ(loose.StateMachine(), nullptr);
}

TEST_F(StateMachineTest, AStateEnteringAnotherFromItsEntryIsLeftBeforeTheCallReturns) {
  machine.InitState(GameState::Init);
  // The entry of 4 asks for 6 while the outer ChangeState is still running. The nested change
  // exits 4 and enters 6 at once, and the outer call must not set the current state back to 4
  // afterwards.
  probe(GameState::Player).onEnter = [this] { probe(GameState::Player).StateMachine()->ChangeState(GameState::CompeleAni); };
  trace.clear();
  machine.ChangeState(GameState::Player);
  EXPECT_EQ(trace, (Trace{"exit 0", "enter 4", "exit 4", "enter 6"}));
  EXPECT_TRUE(machine.IsState(GameState::CompeleAni));
}

TEST_F(StateMachineTest, GetStateAnswersTheRegisteredObjectSoCallersCanPrepareIt) {
  eng::LogCapture log;
  probe(GameState::CompeleAni).value = 7;
  EXPECT_EQ(machine.GetState<Probe>(6), probes[2]);
  EXPECT_EQ(machine.GetState<Probe>(6)->value, 7);
  EXPECT_TRUE(log.lines().empty());

  EXPECT_EQ(machine.GetState<Probe>(99), nullptr);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"The state is not find"});
  log.Clear();
  machine.RegisterState(std::make_unique<Other>(GameState::Magic));
  // The id is known but the object is of another type, so the answer is null with one log line,
  // and no wrongly typed pointer.
  EXPECT_EQ(machine.GetState<Probe>(GameState::Magic), nullptr);
  EXPECT_EQ(log.lines().size(), 1u);
  ASSERT_NE(machine.GetState<Other>(GameState::Magic), nullptr);
  EXPECT_EQ(machine.GetState<Other>(GameState::Magic)->ID(), 10u);
}

TEST_F(StateMachineTest, FramePassesReachOnlyTheCurrentState) {
  // With no current state the three passes must do nothing, and even id 0 is not reported as
  // current.
  machine.OnUpdate(0.5f);
  machine.OnLateUpdate(0.5f);
  machine.OnFixedUpdate(0.5f);
  EXPECT_TRUE(trace.empty()) << "nothing is current before the first InitState";
  EXPECT_FALSE(machine.IsState(0u));
  EXPECT_EQ(machine.GetCurrentState(), nullptr);

  // With nothing current there is no state to leave, so the trace begins with the entry and has no
  // exit.
  machine.ChangeState(4);
  machine.OnUpdate(0.25f);
  machine.OnFixedUpdate(0.02f);
  machine.OnLateUpdate(0.25f);
  EXPECT_EQ(trace, (Trace{"enter 4", "update 4 0.250000", "fixed 4 0.020000", "late 4 0.250000"}));
}
