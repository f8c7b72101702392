/*
 * Drives ScriptRunner without a game and checks what a text script makes it do. ScriptRun feeds a
 * whole script to the runner, ticks it until it is finished and keeps the answer lines and the
 * frame count. FakeHost stands on the other side, writing the commands that act on the game into
 * one list in order of arrival and answering queries with fixed values. The tests compare that
 * list, the answers and the frames, so they cover parsing, errors, and the waiting for deals and
 * drops.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "platform/script_runner.h"

namespace {

class FakeHost : public ScriptHost {
 public:
  std::vector<std::string> calls;
  void PointerDown(float x, float y) override { calls.push_back(Fmt("down", x, y)); }
  void PointerMove(float x, float y) override { calls.push_back(Fmt("move", x, y)); }
  void PointerUp(float x, float y) override { calls.push_back(Fmt("up", x, y)); }
  // Card ids run from 0 to 47 and the centre follows from the id, so card 3 lies at 30,100. An id
  // outside the range has no centre, which is what makes tapcard 48 fail.
  std::optional<std::pair<float, float>> CardCenter(int id) const override {
    if (id < 0 || id > 47) return std::nullopt;
    return std::pair{10.0f * id, 100.0f};
  }
  // Columns 0 to 5 have a drop point, 80 apart, so column 1 is at 80,500 and column 6 has none.
  std::optional<std::pair<float, float>> ColumnDropPoint(int column) const override {
    if (column < 0 || column > 5) return std::nullopt;
    return std::pair{80.0f * column, 500.0f};
  }
  // The key is recorded before it is judged, so an unknown one still shows up in calls though the
  // answer is false.
  bool Key(const std::string& name) override {
    calls.push_back("key " + name);
    return name == "n" || name == "back";
  }
  void Resize(int w, int h) override { calls.push_back("resize " + std::to_string(w) + "x" + std::to_string(h)); }
  void Pause() override { calls.push_back("pause"); }
  void Resume() override { calls.push_back("resume"); }
  void Quit() override { calls.push_back("quit"); }
  // A returned text is the reason for refusing the deal; an empty optional means it was taken. The
  // number of readiness questions asked so far is kept, to show when the deal went through.
  std::optional<std::string> Deal(int difficulty, const std::vector<int>& order) override {
    calls.push_back("deal " + std::to_string(difficulty) + " " + std::to_string(order.size()));
    dealt_at_ask = asked;
    if (difficulty > 2) return "bad difficulty";
    return std::nullopt;
  }
  // Not ready for the first `not_ready_for` questions (one a frame while a deal waits).
  bool ReadyToDeal() const override { return ++asked > not_ready_for; }
  // With 30 here the first 30 questions get no and the 31st gets yes.
  int not_ready_for = 0;
  mutable int asked = 0;
  // Stays 0 when Deal is never called.
  int dealt_at_ask = 0;
  bool Screenshot(const std::string& path) override { return path != "/nope/x.png"; }
  std::vector<std::string> TakeLog() override { return {"a", "b"}; }
  nlohmann::json State() const override { return {{"state", 4}}; }
  bool Text(const std::string& text) override {
    calls.push_back("text " + text);
    return true;
  }
  // The busy count starts before the path is judged, so it is set even for a refused drop.
  bool Drop(const std::string& path) override {
    calls.push_back("drop " + path);
    busy_for = 3;
    return path != "/refused";
  }
  // Busy for a few questions after a drop, as the game is while it decodes.
  bool DropBusy() const override {
    // After a drop three questions in a row answer true, then false. Each busy answer also notes
    // how many calls had arrived by then, so a command sent too early would raise that number.
    if (busy_for <= 0) return false;
    --busy_for;
    calls_while_busy = static_cast<int>(calls.size());
    return true;
  }
  mutable int busy_for = 0;
  mutable int calls_while_busy = 0;

 private:
  // The coordinates are cut to whole numbers, so expected calls can be written as plain text.
  static std::string Fmt(const char* what, float x, float y) {
    return std::string(what) + " " + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y));
  }
};

// Runs a whole script, one Tick a frame; answers the output lines and the frames it took.
struct ScriptRun {
  FakeHost host;
  std::vector<std::string> out;
  int frames = 0;
  explicit ScriptRun(const std::string& script, int notReadyToDealFor = 0) {
    host.not_ready_for = notReadyToDealFor;
    std::istringstream in(script);
    std::ostringstream answers;
    ScriptRunner runner(host, in, answers, false);
    // The cap ends a script that never finishes. It must stay above the frames the runner spends
    // on a deal that never gets ready, or that case would stop before its error is answered.
    while (!runner.finished() && frames < 10000) {
      runner.Tick(1.0f / 60, true);
      ++frames;
    }
    std::istringstream lines(answers.str());
    for (std::string l; std::getline(lines, l);) out.push_back(l);
  }
};

// The ids are 0 up to count - 1 in order, so a count of 48 names each card once and 47 leaves one
// out.
std::string DealLine(int difficulty, int count) {
  std::string s = "deal " + std::to_string(difficulty);
  for (int i = 0; i < count; ++i) s += " " + std::to_string(i);
  return s;
}

}  // namespace

TEST(ScriptRunner, MalformedCommandsAnswerAnErrorAndTheRunGoesOn) {
  const struct {
    std::string line;
    std::string error_fragment;
  } cases[] = {
      {"bogus", "unknown command bogus"},      {"frames x", "frames wants a count"},
      {"frames -3", "frames wants a count"},   {"wait nan", "wait wants seconds"},
      {"tap 1", "tap wants X Y"},              {"tap 1 y", "not a number"},
      {"drag 0 0 1 1 0", "drag wants"},        {"tapcard 48", "no card 48"},
      {"dragcard 3 6", "no column 6"},         {"key f13", "unknown key f13"},
      {"resize 10 10", "resize wants"},        {DealLine(0, 47), "deal wants"},
      {DealLine(3, 48), "bad difficulty"},     {"screenshot /nope/x.png", "screenshot failed"},
      {"quit now", "takes no argument"},      {"text", "text wants something to type"},
  };
  // A state command follows each bad line. Exactly two answers, the error and then the state,
  // prove that the bad line answered once and did not stop the script. The deal of difficulty 3 is
  // well formed, so its error text comes from the host.
  for (const auto& c : cases) {
    ScriptRun r(c.line + "\nstate\n");
    ASSERT_EQ(r.out.size(), 2u) << c.line;
    EXPECT_NE(r.out[0].find(c.error_fragment), std::string::npos) << c.line << " -> " << r.out[0];
    EXPECT_EQ(r.out[1], R"({"state":4})") << c.line;
  }
}

TEST(ScriptRunner, FramesAndWaitsSpendExactlyTheirTime) {
  // The run takes one tick more than the time asked for: 10 frames make 11, and half a second at
  // 60 ticks a second is 30 and makes 31.
  EXPECT_EQ(ScriptRun("frames 10\n").frames, 11);
  EXPECT_EQ(ScriptRun("wait 0.5\n").frames, 31);
  EXPECT_EQ(ScriptRun("# a comment\n\nstate\n").out, (std::vector<std::string>{R"({"state":4})"}));
  EXPECT_EQ(ScriptRun("log\n").out, (std::vector<std::string>{R"(["a","b"])"}));
}

TEST(ScriptRunner, CardGesturesPressWhereTheCardLiesAndReleaseAtTheColumn) {
  ScriptRun tap("tapcard 3\n");
  EXPECT_EQ(tap.host.calls, (std::vector<std::string>{"down 30,100", "up 30,100"}));
  ScriptRun drag("dragcard 2 1\n");
  ASSERT_EQ(drag.host.calls.size(), 10u);
  EXPECT_EQ(drag.host.calls.front(), "down 20,100");
  // The drag goes from card 2 at 20,100 to column 1 at 80,500. This call is the fourth after the
  // press and lies halfway: (20 + 80) / 2 = 50 and (100 + 500) / 2 = 300.
  EXPECT_EQ(drag.host.calls[4], "move 50,300");
  EXPECT_EQ(drag.host.calls.back(), "up 80,500");
  EXPECT_GE(drag.frames, 10);  // one pointer step a frame
}

// A deal sent while the game still starts up waits for it, and the commands after it wait too;
// a game that never gets ready answers an error, and the script goes on.
TEST(ScriptRunner, ADealWaitsUntilTheGameCanTakeIt) {
  const std::string script = DealLine(1, 48) + "\nkey n\nstate\n";
  const struct {
    int notReadyFor;
    std::vector<std::string> calls;
    int dealtAtAsk;  // the first frame it could be; 0 for never
    std::vector<std::string> out;
  } cases[] = {
      {0, {"deal 1 48", "key n"}, 1, {R"({"state":4})"}},
      {30, {"deal 1 48", "key n"}, 31, {R"({"state":4})"}},
      {1000000, {"key n"}, 0, {R"({"error":"deal: the game did not get ready for a deal"})", R"({"state":4})"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.notReadyFor);
    ScriptRun r(script, c.notReadyFor);
    EXPECT_EQ(r.host.calls, c.calls);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.host.dealt_at_ask, c.dealtAtAsk);
    // For the game that never gets ready the bound is 3600 frames, a minute at 60 a second, so the
    // runner must wait longer than that before it gives up.
    EXPECT_GT(r.frames, std::min(c.notReadyFor, 3600)) << "the frames went by meanwhile";
  }
}

TEST(ScriptRunner, DropTakesTheRestOfTheLineAsThePathAndTheNextCommandsWaitForIt) {
  // Spaces around the path are dropped while those inside it stay, and a leading dash is part of
  // the name. The bare drop answers an error without reaching the host. The refused one reaches
  // it, but is not waited for: a busy question after it would have noted 4 calls instead of 2.
  ScriptRun run("drop   /tmp/my photo é.png  \ndrop -leading dash.jpg\nkey n\ndrop\ndrop /refused\n");
  const std::vector<std::string> expected = {"drop /tmp/my photo é.png", "drop -leading dash.jpg", "key n",
                                             "drop /refused"};
  EXPECT_EQ(run.host.calls, expected);
  // The key came only after the second drop's work was done.
  EXPECT_EQ(run.host.calls_while_busy, 2);
  ASSERT_EQ(run.out.size(), 2u);
  EXPECT_NE(run.out[0].find("drop wants a path"), std::string::npos);
  EXPECT_NE(run.out[1].find("cannot drop /refused"), std::string::npos);
}

TEST(ScriptRunner, TextTypesTheRestOfTheLineAsItStands) {
  // Numbers and inner spaces pass through as text; only the spaces around the whole are dropped,
  // so " 4x2 " arrives as 4x2.
  ScriptRun run("text 12 34\ntext  4x2 \nkey n\n");
  const std::vector<std::string> expected = {"text 12 34", "text 4x2", "key n"};
  EXPECT_EQ(run.host.calls, expected);
  EXPECT_TRUE(run.out.empty());
}
