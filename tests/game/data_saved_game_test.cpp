/*
 * Checks that a game comes back whole from the preference store: after a plain save, after a win,
 * from deal orders stored in many shapes, and after the process is killed while saving. GameInPlay
 * gives one fixed game, while GameAfter computes a game from a count of actions, so the kill test
 * can work out what its child process must have saved. As the moves count equals that number, the
 * stored game itself tells which save it came from.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "data/data_manager.h"
#include "data/number_list.h"
#include "data/saved_game.h"
#include "engine/log.h"
#include "engine/pref_store.h"
#include "support/harness.h"

namespace {
namespace fs = std::filesystem;

// Holds 0 to 47 once each, in an order fixed by the seed. Parent and child in the kill test rely
// on getting the same order from the same seed.
std::vector<int> ShuffledOrder(unsigned seed) {
  std::vector<int> order(48);
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), std::mt19937(seed));
  return order;
}

// Puts line feeds between records and none at the end; zero records give an empty text. Record 1,
// for example, is "0-2 1 2 1".
std::string LogText(int records) {
  std::string text;
  for (int i = 0; i < records; ++i) {
    if (i > 0) text += '\n';
    text += "0-" + std::to_string(i % 5 + 1) + " " + std::to_string(i % 6) + " " + std::to_string((i + 1) % 6) + " 1";
  }
  return text;
}

// The whole numbers all differ, so two fields stored under each other's keys would show.
SavedGame GameInPlay() {
  SavedGame g;
  g.playing = true;
  g.dealOrder = ShuffledOrder(7);
  g.undoInfo = LogText(3);
  g.difficulty = 1;
  g.steps = 4;
  g.moves = 17;
  g.time = 95.8f;
  g.score = 612;
  g.undoCount = 2;
  g.hintCount = 3;
  return g;
}

class SavedGameTest : public ::testing::Test {
 protected:
  SavedGameTest() { Restart(); }

  // Split from Restart so that the kill test can drop its connection before forking. store() and
  // data() must not be used again until Restart has run.
  void Close() {
    data_.reset();
    store_.reset();
  }

  void Restart() {
    Close();
    store_ = eng::PrefStore::Open(file());
    data_ = std::make_unique<DataManager>(*store_);
  }

  fs::path file() const { return dir_.path() / "prefs.db"; }
  eng::PrefStore& store() { return *store_; }
  DataManager& data() { return *data_; }

 private:
  testing_support::TempDir dir_;
  std::unique_ptr<eng::PrefStore> store_;
  std::unique_ptr<DataManager> data_;
};

// Reads the raw keys as well as LoadSavedGame, because a wrong key name used for both saving and
// loading would go unnoticed in a round trip.
TEST_F(SavedGameTest, SavingAGameInPlayWritesEveryKey) {
  const SavedGame game = GameInPlay();
  data().SaveGame(game);
  Restart();
  EXPECT_EQ(store().GetInt("HAVE_DATA", -1), 1);
  EXPECT_EQ(store().GetString("INITIAL_BRAND"), NumberListText(game.dealOrder));
  EXPECT_EQ(store().GetInt("GAMEDATA_DIFFICULT", -1), 1);
  EXPECT_EQ(store().GetInt("CURRENT_STEPS", -1), 4);
  EXPECT_EQ(store().GetInt("CURRENT_MOVES", -1), 17);
  EXPECT_EQ(store().GetFloat("CURRENT_TIME", -1), 95.8f);
  EXPECT_EQ(store().GetInt("CURRENT_SCORE", -1), 612);
  EXPECT_EQ(store().GetString("UNDO_INFO"), "0-1 0 1 1\n0-2 1 2 1\n0-3 2 3 1");
  EXPECT_EQ(store().GetInt("UNDO_COUNT", -1), 2);
  EXPECT_EQ(store().GetInt("HINT_COUNT", -1), 3);
  EXPECT_EQ(data().LoadSavedGame(), game);
}

TEST_F(SavedGameTest, SavingAfterAWinClearsOnlyTheFlag) {
  data().SaveGame(GameInPlay());
  SavedGame won = GameInPlay();
  won.playing = false;
  // Changed so that a save writing more than the flag is caught: the stored moves must stay 17.
  won.moves = 99;
  won.undoInfo.clear();
  data().SaveGame(won);
  Restart();
  EXPECT_FALSE(data().HaveData());
  EXPECT_EQ(store().GetInt("HAVE_DATA", -1), 0);
  SavedGame expected = GameInPlay();
  expected.playing = false;
  EXPECT_EQ(data().LoadSavedGame(), expected) << "the keys of the last game in play stay";
}

TEST_F(SavedGameTest, SaveGameCommitsWithoutWaitingForTheFrameEnd) {
  // PlayAndSave depends on this: it sets the undo flag just before SaveGame and needs both to
  // reach the disk together.
  data().SetIsUndo(true);
  data().SaveGame(GameInPlay());
  // A second connection sees only what was committed; nothing ended the frame.
  const std::unique_ptr<eng::PrefStore> reader = eng::PrefStore::Open(file());
  EXPECT_EQ(reader->GetInt("HAVE_DATA", -1), 1);
  EXPECT_EQ(reader->GetInt("CURRENT_MOVES", -1), 17);
  EXPECT_EQ(reader->GetInt("IS_UNDO", -1), 1) << "changes made before the save share its commit";
}

TEST_F(SavedGameTest, AGameWithoutADealOrderKeepsTheStoredOne) {
  data().SaveInitialBrand(ShuffledOrder(3));
  SavedGame game = GameInPlay();
  // An empty order means that none was supplied, not that the stored one should be erased.
  game.dealOrder.clear();
  data().SaveGame(game);
  EXPECT_EQ(data().GetInitialBrand(), ShuffledOrder(3));
}

TEST_F(SavedGameTest, StoredDealOrders) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;  // nullopt: an int stored under the key
    std::optional<std::vector<int>> read;
    // A value of another type reads as none silently, while a text that is there but cannot be
    // read leaves a message.
    bool logged;
  };
  // Blank lines and white space around a number are skipped, but one bad line discards the whole
  // list: "1\nten" gives nothing, not {1}. The last number is 2 to the power 32, too large for a
  // 32-bit int.
  const Case cases[] = {
      {"nothing stored", "", std::nullopt, false},
      {"another type", std::nullopt, std::nullopt, false},
      {"one number", "7", std::vector<int>{7}, false},
      {"three numbers", "3\n17\n42", std::vector<int>{3, 17, 42}, false},
      {"a negative number", "-1\n2", std::vector<int>{-1, 2}, false},
      {"an empty line", "1\n\n2", std::vector<int>{1, 2}, false},
      {"a trailing line feed", "1\n2\n", std::vector<int>{1, 2}, false},
      {"a leading line feed", "\n1\n2", std::vector<int>{1, 2}, false},
      {"spaces around a number", "1 \n\t2", std::vector<int>{1, 2}, false},
      {"carriage returns", "1\r\n2\r\n", std::vector<int>{1, 2}, false},
      {"line feeds only", "\n\n", std::nullopt, true},
      {"a word", "1\nten", std::nullopt, true},
      {"a sign", "+1", std::nullopt, true},
      {"two numbers on a line", "1 2\n3", std::nullopt, true},
      {"too large", "4294967296", std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.stored) {
      store().SetString("INITIAL_BRAND", *c.stored);
    } else {
      store().SetInt("INITIAL_BRAND", 5);
    }
    // Created after the value is stored and anew for each case, so it sees just the messages of
    // this read.
    eng::LogCapture log;
    EXPECT_EQ(data().GetInitialBrand(), c.read);
    EXPECT_EQ(log.Contains("deal order"), c.logged);
  }
}

TEST_F(SavedGameTest, DealOrderTextRoundTrips) {
  const std::vector<int> order = ShuffledOrder(11);
  data().SaveInitialBrand(order);
  const std::string text = store().GetString("INITIAL_BRAND");
  // 48 numbers need 47 separators, so there is none after the last.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 47);
  EXPECT_NE(text.back(), '\n');
  Restart();
  EXPECT_EQ(data().GetInitialBrand(), order);
  EXPECT_EQ(NumberListText(std::vector<int>{}), "");
}

// The saved game a player has after `k` actions: every seventh action deals anew, and from the
// third action of a deal on an undo has been used. Its moves count is `k`.
SavedGame GameAfter(int k) {
  // For k = 10 this is deal 1 with difficulty 1, 120 log records, 10 steps, time 2.5, score 490,
  // no undos and 1 hint.
  const int deal = k / 7;
  SavedGame g;
  g.playing = true;
  g.dealOrder = ShuffledOrder(static_cast<unsigned>(deal));
  g.difficulty = deal % 3;
  // Grows to 240 records, 2399 characters, by the last action of a deal, so the saves differ
  // widely in size.
  g.undoInfo = LogText(k % 7 * 40);
  g.steps = k % 13;
  g.moves = k;
  g.time = static_cast<float>(k) * 0.25f;
  g.score = 500 - k;
  g.undoCount = k % 5;
  g.hintCount = k % 3;
  return g;
}

// Has to match the flag changes in PlayAndSave: cleared when k % 7 is 0, set when it is 3 and left
// alone in between.
bool UndoUsedAfter(int k) { return k % 7 >= 3; }

// Plays actions from `first` on, the way the table saves them: a new deal writes its own keys
// and then the game, an undo sets its flag and then saves. Reports every finished save on `fd`.
[[noreturn]] void PlayAndSave(const fs::path& file, int first, int fd) {
  std::unique_ptr<eng::PrefStore> store = eng::PrefStore::Open(file);
  DataManager data(*store);
  for (int k = first; k < first + 100000; ++k) {
    const SavedGame game = GameAfter(k);
    if (k % 7 == 0) {
      // These keys wait for the commit in SaveGame. Committed on their own, they could leave a new
      // deal order beside the old moves count if the kill came in between.
      data.SetGameDifficult(game.difficulty);
      data.SaveInitialBrand(game.dealOrder);
      data.SetIsUndo(false);
    } else if (k % 7 == 3) {
      data.SetIsUndo(true);
    }
    data.SaveGame(game);
    // Sent only after SaveGame has returned, so a number in the pipe stands for a finished save.
    if (write(fd, &k, sizeof k) != sizeof k) break;
  }
  // Ends the forked child without running the exit handlers and static destructors it inherited
  // from the test program.
  _exit(0);
}

TEST_F(SavedGameTest, AKilledGameLeavesItsLastFinishedSave) {
  std::mt19937 random(2026);
  int stored = 0;  // moves of the saved game, 0 before the first save
  // Gives the first run a game to find even if its child is killed before saving; that child then
  // starts at action 1.
  data().SaveGame(GameAfter(0));
  data().SetIsUndo(false);
  Restart();
  constexpr int kRuns = 40;
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    // A connection must not cross a fork: the child opens its own.
    Close();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipe_fds[0]);
      PlayAndSave(file(), stored + 1, pipe_fds[1]);
    }
    // The parent's copy of the write end must go, or the draining loop below would never see the
    // end of the pipe.
    close(pipe_fds[1]);
    // Every other run waits for a first save, so the game moves on; the others may be killed
    // while they open the store.
    int finished = stored;
    if (run % 2 == 1) {
      ASSERT_EQ(read(pipe_fds[0], &finished, sizeof finished), sizeof finished);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution(0, 30000)(random)));
    // SIGKILL cannot be caught, so the child gets no chance to finish a write or close its store.
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone before the parent reopens the file.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ran out of actions before it was killed";

    // Drains the pipe and keeps the last number, the newest save known to be finished.
    for (int k; read(pipe_fds[0], &k, sizeof k) == sizeof k;) finished = k;
    close(pipe_fds[0]);

    // Starts before the reopening so that messages from opening the store are caught too.
    eng::LogCapture log;
    Restart();
    EXPECT_FALSE(log.Contains("damaged"));
    ASSERT_TRUE(data().HaveData());
    const SavedGame saved = data().LoadSavedGame();
    ASSERT_GE(saved.moves, finished) << "a finished save was lost";
    // The child may be killed after a commit but before reporting it. If 41 was the last number
    // received, both 41 and 42 are valid.
    ASSERT_LE(saved.moves, finished + 1) << "a save appeared that was never made";
    ASSERT_EQ(saved, GameAfter(saved.moves)) << "a torn saved game";
    ASSERT_EQ(data().IsUndo(), UndoUsedAfter(saved.moves));
    stored = saved.moves;
  }
  // Each of the 20 odd runs waited for at least one new save, so the count must have grown by 20
  // or more.
  EXPECT_GE(stored, kRuns / 2);
}

}  // namespace
