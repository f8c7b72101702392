// The real game through its scripted mode: a deal, play, undo, the restart that restores the
// game, and a game that survives being killed at any moment.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game_script_run.h"
#include "support/harness.h"

namespace {

using nlohmann::json;

std::string Binary() { return std::getenv("MARROWFIN_BINARY"); }

// Runs a script to its end; answers the JSON lines printed.
std::vector<json> RunScript(const std::filesystem::path& dataDir, const std::string& script) {
  return RunGameScript(dataDir, script, "--seed 11");
}

std::string DealCommand(int difficulty, unsigned seed) {
  std::vector<int> ids(48);
  for (int i = 0; i < 48; ++i) ids[i] = i;
  std::shuffle(ids.begin(), ids.end(), std::mt19937(seed));
  std::string s = "deal " + std::to_string(difficulty);
  for (int id : ids) s += " " + std::to_string(id);
  return s + "\n";
}

json Table(const json& state) { return {state["columns"], state["stock"], state["slots"]}; }

int CardsOnColumns(const json& state) {
  int n = 0;
  for (const auto& c : state["columns"]) n += c["unKnow"].size() + c["unMove"].size() + c["canMove"].size();
  return n;
}

}  // namespace

TEST(GameScript, DealPlayUndoAndRestoreAfterARestart) {
  testing_support::TempDir tmp;
  const auto data = tmp.path() / "data";
  // The first launch's tutorial is closed with its own button first.
  auto out = RunScript(data, "frames 60\nbutton CloseButton\nframes 30\n" + DealCommand(1, 3) +
                                 "frames 150\nstate\nkey space\nframes 90\nstate\n" +
                                 "key z\nframes 90\nstate\nkey space\nframes 90\nstate\nquit\n");
  ASSERT_EQ(out.size(), 4u);
  const json& dealt = out[0];
  EXPECT_EQ(dealt["state"], 4);
  EXPECT_EQ(dealt["difficulty"], 1);
  EXPECT_EQ(CardsOnColumns(dealt), 30);
  EXPECT_EQ(dealt["cards"].size(), 48u);
  const json& afterDeal = out[1];
  EXPECT_EQ(CardsOnColumns(afterDeal), 36);
  EXPECT_EQ(afterDeal["moves"], 1);
  EXPECT_TRUE(afterDeal["stock"][2]["isNull"]);
  EXPECT_EQ(Table(out[2]), Table(dealt)) << "undo brings the stock deal back";
  const json beforeQuit = out[3];

  auto restored = RunScript(data, "frames 120\nstate\nquit\n");
  ASSERT_EQ(restored.size(), 1u);
  EXPECT_EQ(restored[0]["state"], 4);
  EXPECT_EQ(Table(restored[0]), Table(beforeQuit));
  EXPECT_EQ(restored[0]["moves"], beforeQuit["moves"]);
  EXPECT_EQ(restored[0]["score"], beforeQuit["score"]);
}

TEST(GameScript, BadCommandsAreAnsweredAndTheRunGoesOn) {
  testing_support::TempDir tmp;
  auto out = RunScript(tmp.path() / "data",
                       "frames 60\nbutton nowhere\nbutton undo\nbutton CloseButton\nframes 30\nbogus\ndeal 1 2 3\n"
                       "tapcard 99\nstate\nquit\n");
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[0]["error"], "no button nowhere can be pressed");
  EXPECT_EQ(out[1]["error"], "no button undo can be pressed") << "the bar lies under the tutorial";
  EXPECT_TRUE(out[2].contains("error"));
  EXPECT_TRUE(out[3].contains("error"));
  EXPECT_TRUE(out[4].contains("error"));
  EXPECT_EQ(out[5]["state"], 4);
  EXPECT_TRUE(out[5]["panelStack"].empty());
}

// SIGKILL at random moments of scripted play: every restart finds the table of the last action
// that completed (or of the action the kill interrupted after it had saved).
TEST(GameScript, AKilledGameRestartsAtItsLastCompletedAction) {
  namespace fs = std::filesystem;
  testing_support::TempDir tmp;
  const auto base = tmp.path() / "base";
  RunScript(base, "frames 30\n" + DealCommand(0, 5) + "frames 150\nquit\n");
  // Deal the stock, undo, deal again...: the table once each action settled.
  std::string script = "frames 60\nstate\n";
  for (int i = 0; i < 6; ++i) script += (i % 3 == 2 ? "key z\n" : "key space\n") + std::string("frames 45\nstate\n");
  script += "quit\n";
  const auto copyBase = [&](const fs::path& to) {
    fs::remove_all(to);
    fs::copy(base, to, fs::copy_options::recursive);
    fs::remove(to / "marrowfin.lock");
  };
  const auto reference = tmp.path() / "reference";
  copyBase(reference);
  std::vector<json> expected = RunScript(reference, script);
  ASSERT_EQ(expected.size(), 7u);

  std::mt19937 rng(2024);
  const auto data = tmp.path() / "data";
  const auto file = tmp.path() / "kill.txt";
  const auto outFile = tmp.path() / "kill.out";
  std::ofstream(file) << script;
  for (int round = 0; round < 8; ++round) {
    copyBase(data);
    const pid_t pid = fork();
    if (pid == 0) {
      const std::string cmd = "exec " + Binary() + " --headless --size 540x960 --seed 11 --data-dir " + data.string() +
                              " --script " + file.string() + " >" + outFile.string() + " 2>/dev/null";
      execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(400, 3000)(rng)));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    size_t seen = 0;
    std::ifstream in(outFile);
    for (std::string line; std::getline(in, line);) ++seen;

    auto restored = RunScript(data, "frames 120\nstate\nquit\n");
    ASSERT_EQ(restored.size(), 1u) << "round " << round;
    const json table = Table(restored[0]);
    // Before the first line the table is the base game, which is also the first expected state.
    const size_t last = seen == 0 ? 0 : seen - 1;
    const bool atLast = table == Table(expected[last]);
    const bool atNext = last + 1 < expected.size() && table == Table(expected[last + 1]);
    EXPECT_TRUE(atLast || atNext) << "round " << round << " killed after " << seen << " states";
  }
}

// A kill while a new game is being dealt: the restart finds the old game or the new one whole,
// never the new deal under the old game's log. The script comes through standard input, so the
// headless game waits for its next line without running a frame, and the kill lands in the deal.
TEST(GameScript, AKillDuringANewDealRestartsOnOneWholeGame) {
  testing_support::TempDir tmp;
  const auto data = tmp.path() / "data";
  // The old game, left by an earlier run: the next start restores it with no first-start panel.
  RunScript(data, "frames 30\n" + DealCommand(0, 5) + "frames 150\nquit\n");
  int toGame[2], fromGame[2];
  ASSERT_EQ(pipe(toGame), 0);
  ASSERT_EQ(pipe(fromGame), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(toGame[0], STDIN_FILENO);
    dup2(fromGame[1], STDOUT_FILENO);
    for (int fd : {toGame[0], toGame[1], fromGame[0], fromGame[1]}) close(fd);
    freopen("/dev/null", "w", stderr);
    const std::string binary = Binary();
    execl(binary.c_str(), binary.c_str(), "--headless", "--size", "540x960", "--seed", "11", "--data-dir",
          data.c_str(), "--script", "-", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(toGame[0]);
  close(fromGame[1]);
  const std::string script = "frames 60\nkey space\nframes 90\nstate\n" + DealCommand(0, 9) + "frames 5\nstate\n";
  ASSERT_EQ(write(toGame[1], script.data(), script.size()), static_cast<ssize_t>(script.size()));
  FILE* answers = fdopen(fromGame[0], "r");
  std::vector<json> out;
  char buf[1 << 16];
  while (out.size() < 2 && fgets(buf, sizeof buf, answers)) out.push_back(json::parse(buf, nullptr, false));
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  fclose(answers);
  close(toGame[1]);
  ASSERT_EQ(out.size(), 2u);
  const json& oldGame = out[0];
  const json& dealing = out[1];
  ASSERT_EQ(oldGame["state"], 4);
  ASSERT_EQ(oldGame["moves"], 1);
  ASSERT_EQ(dealing["state"], 1) << "the kill should land in the deal";

  auto restored = RunScript(data, "frames 120\nstate\nquit\n");
  ASSERT_EQ(restored.size(), 1u);
  EXPECT_EQ(restored[0]["state"], 4);
  const json table = Table(restored[0]);
  EXPECT_TRUE(table == Table(oldGame) || table == Table(dealing))
      << "the restart holds neither game: " << restored[0].dump();
}

namespace {

TEST(GameScript, TheHintAndWandKeysAndTheirState) {
  testing_support::TempDir tmp;
  std::string ids;
  for (int i = 0; i < 48; ++i) ids += " " + std::to_string(i);
  // Deal position n holds card n: at one suit the wand digs out cards 1, 2 and 3.
  auto out = RunScript(tmp.path() / "data", "frames 60\nbutton CloseButton\nframes 30\ndeal 0" + ids +
                                                "\nframes 150\nkey h\nframes 2\nstate\nkey w\nframes 30\nstate\n"
                                                "button yes\nframes 60\nstate\nquit\n");
  ASSERT_EQ(out.size(), 3u);
  EXPECT_TRUE(out[0]["hinting"]);
  ASSERT_FALSE(out[0]["hints"].empty());
  EXPECT_EQ(out[0]["hints"][0].size(), 2u) << "pairs of card id and column";
  EXPECT_EQ(out[0]["magic"], 5);
  EXPECT_EQ(out[1]["panelStack"], json::array({18}));
  EXPECT_FALSE(out[1]["hinting"]) << "the wand's question stops the hint";
  EXPECT_EQ(out[2]["magic"], 4);
  EXPECT_EQ(out[2]["usedMagic"], 1);
  EXPECT_EQ(out[2]["moves"], 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(out[2]["columns"][3 + i]["canMove"].back(), 1 + i);
}

}  // namespace

// The scripted keys take modifiers: undo with z, redo with ctrl+y and ctrl+shift+z, as the
// state's canRedo tells; an unknown modifier is an error.
TEST(GameScript, KeysWithModifiersRedoWhatUndoTook) {
  testing_support::TempDir tmp;
  auto out = RunScript(tmp.path() / "data", "frames 60\nbutton CloseButton\nframes 30\n" + DealCommand(1, 3) +
                                                "frames 150\nkey space\nframes 90\nstate\nkey z\nframes 90\nstate\n"
                                                "key ctrl+y\nframes 90\nstate\nkey z\nframes 90\n"
                                                "key ctrl+shift+z\nframes 90\nstate\nkey hyper+y\nquit\n");
  ASSERT_EQ(out.size(), 5u);
  const json& afterDeal = out[0];
  EXPECT_FALSE(afterDeal["canRedo"]);
  EXPECT_TRUE(out[1]["canRedo"]) << "after the undo";
  EXPECT_EQ(Table(out[2]), Table(afterDeal)) << "ctrl+y deals the stock again";
  EXPECT_FALSE(out[2]["canRedo"]);
  EXPECT_EQ(Table(out[3]), Table(afterDeal)) << "ctrl+shift+z likewise";
  EXPECT_TRUE(out[4].contains("error"));
}
