// Stored values that no run of this game writes (edited by hand, by another tool or by damage)
// met at a restart: counters at the ends of the int range, odd times, lost launch counts, saved
// games in a looser text form or beyond repair. Each is read as far as it can be without doubt,
// nothing overflows, and what cannot be used is kept aside before it is overwritten.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/deal_order.h"
#include "data/number_list.h"
#include "engine/log.h"
#include "engine/pref_store.h"
#include "play/action_complete.h"
#include "play/action_log.h"
#include "play/action_play.h"
#include "restarts.h"
#include "table_fixture.h"

namespace {

using restarts::Restarts;
using restarts::RowsOfRuns;
using table_fixture::Snap;

// The model of RowsOfRuns after `moves` moves of the tops of columns 1, 2, ... onto column 0.
struct PlayedModel {
  // Plays the moves on bare table data, without the game around it, to give the expected table and
  // a log that can be saved. With 0 moves it is the table as dealt. A move that cannot be made
  // leaves an empty entry in the log.
  explicit PlayedModel(int moves) {
    table.SetCardsSuit(0);
    table.SetCardsToHeapForInit(RowsOfRuns());
    for (int column = 1; column <= moves; ++column)
      log.push_back(ActionPlay::Perform(table, *table.GHS()[column].Top(), table.GHS()[0]));
  }
  // Must hold before the log is turned into text, since that text is made from the entries.
  bool Whole() const {
    for (const auto& action : log)
      if (!action) return false;
    return true;
  }
  TableModel table;
  ActionLog log;
};

// Builds the saved game that matches a model. The counters are given distinct values where
// possible, so a mix-up between fields would be noticed.
SavedGame SavedFrom(const PlayedModel& model, int moves, int score) {
  const DealOrder order = RowsOfRuns();
  SavedGame saved;
  saved.playing = true;
  saved.dealOrder.assign(order.begin(), order.end());
  // A model that did not play out leaves the text empty, which the counter test checks for before
  // it restarts.
  if (model.Whole()) saved.undoInfo = GetUndoInfoStr(model.log);
  saved.steps = moves;
  saved.moves = moves;
  // 10.5 has an exact float form, so it can be compared for equality after a trip through the
  // store.
  saved.time = 10.5f;
  saved.score = score;
  saved.undoCount = 1;
  saved.hintCount = 2;
  return saved;
}

// Three moves in: each turned a card up.
SavedGame ThreeMovesIn() { return SavedFrom(PlayedModel(3), 3, 30); }

// Five moves in and the run they completed, recorded with the largest step count.
SavedGame CompletedAtTheLargestStep() {
  PlayedModel model(5);
  // Records the completion at step INT_MAX, so undoing it and dealing again work at the upper end
  // of the counter.
  model.log.push_back(ActionComplete::Perform(model.table, model.table.GHS()[0], INT_MAX));
  return SavedFrom(model, 5, 1050);
}

// Saves `saved` on the first scene, then restarts on the file as `edit` leaves it.
void SaveAndRestart(Restarts& r, const SavedGame& saved, const std::function<void(eng::PrefStore&)>& edit) {
  // The game is saved first and the file edited at the restart, so each edit acts on a complete
  // saved game and changes only the keys it names.
  r.scene().Data().SaveGame(saved);
  r.Kill(edit);
}

enum class Act { None, Move, Deal, Undo, NewGame };

// The asserts end only this function, not the calling test; the caller's own check on the counter
// still runs afterwards.
void Perform(Restarts& r, Act act) {
  switch (act) {
    case Act::None: return;
    // Column 4's top, a 1, goes onto a 2 and turns a card up.
    case Act::Move: ASSERT_TRUE(r.Act([](GameController& c) { c.PushAll(*Game::Instance()->GHS()[4].Top()); })); return;
    case Act::Deal: ASSERT_TRUE(r.Act([](GameController& c) { c.SendStandby(); })); return;
    case Act::Undo: ASSERT_TRUE(r.Act([](GameController& c) { c.TableUndo(); })); return;
    case Act::NewGame: ASSERT_TRUE(r.Act([](GameController& c) { c.NewRandomGame(); })); return;
  }
}

TEST(StoredValues, CountersAtTheEndsOfTheIntRangeStayThere) {
  using Scene = controller_scene::ControllerScene;
  // The returned function copies the key's pointer, not its text, so the keys passed in must
  // outlive it, as literals do.
  const auto storeInt = [](const char* key, int value) {
    return [key, value](eng::PrefStore& s) { s.SetInt(key, value); };
  };
  const auto moves = [](Scene& s) { return s.game->Moves(); };
  const auto steps = [](Scene& s) { return s.game->steps(); };
  const auto score = [](Scene& s) { return s.game->Scores(); };
  const auto undos = [](Scene& s) { return s.game->undoCount(); };
  const auto hints = [](Scene& s) { return s.game->hintCount(); };
  const auto plays = [](Scene& s) { return s.Data().RealPlayCount(); };
  const auto magicShows = [](Scene& s) { return s.Data().DMMSC(); };
  const auto realWins = [](Scene& s) { return s.Data().RealWinCount(); };
  const auto realWinsFB = [](Scene& s) { return s.Data().RealWinCount_FB(); };
  const auto gamesWon = [](Scene& s) { return s.Data().StatisticsOf(0)->GameWon(); };
  struct Case {
    const char* name;
    // A plain function pointer rather than std::function, so the loop can compare it to tell the
    // winning game from the others.
    SavedGame (*game)();
    std::function<void(eng::PrefStore&)> stored;
    std::vector<Act> acts;
    std::function<int(Scene&)> read;
    int expected;
  };
  // Counters at INT_MAX must stay there when one more is added. Most negative ones count as 0
  // before the act: an undo count of -4 becomes 0 + 1 = 1, and a play count of -9 becomes 1. Steps
  // of INT_MIN end at -1 after an undo, which is one below 0. The score is the exception: it may
  // be negative, so INT_MIN stays INT_MIN.
  const Case cases[] = {
      {"moves at the largest int, a move", ThreeMovesIn, storeInt("CURRENT_MOVES", INT_MAX), {Act::Move}, moves,
       INT_MAX},
      {"moves at the largest int, a stock deal", ThreeMovesIn, storeInt("CURRENT_MOVES", INT_MAX), {Act::Deal}, moves,
       INT_MAX},
      {"moves below 0", ThreeMovesIn, storeInt("CURRENT_MOVES", -7), {}, moves, 0},
      {"steps at the largest int, a move", ThreeMovesIn, storeInt("CURRENT_STEPS", INT_MAX), {Act::Move}, steps,
       INT_MAX},
      {"steps at the largest int, a stock deal", ThreeMovesIn, storeInt("CURRENT_STEPS", INT_MAX), {Act::Deal}, steps,
       INT_MAX},
      {"steps at the smallest int, an undo", ThreeMovesIn, storeInt("CURRENT_STEPS", INT_MIN), {Act::Undo}, steps, -1},
      {"a completion recorded at the largest step count, undone, then two deals", CompletedAtTheLargestStep, {},
       {Act::Undo, Act::Deal, Act::Deal}, steps, INT_MAX},
      {"score at the smallest int, an undo", ThreeMovesIn, storeInt("CURRENT_SCORE", INT_MIN), {Act::Undo}, score,
       INT_MIN},
      {"score at the largest int, a move", ThreeMovesIn, storeInt("CURRENT_SCORE", INT_MAX), {Act::Move}, score,
       INT_MAX},
      {"undo count at the largest int, an undo", ThreeMovesIn, storeInt("UNDO_COUNT", INT_MAX), {Act::Undo}, undos,
       INT_MAX},
      {"undo count below 0, an undo", ThreeMovesIn, storeInt("UNDO_COUNT", -4), {Act::Undo}, undos, 1},
      {"hint count below 0", ThreeMovesIn, storeInt("HINT_COUNT", -1), {}, hints, 0},
      {"play count at the largest int, a new game", ThreeMovesIn, storeInt("REAL_PLAY_COUNT", INT_MAX),
       {Act::NewGame}, plays, INT_MAX},
      {"play count below 0, a new game", ThreeMovesIn, storeInt("REAL_PLAY_COUNT", -9), {Act::NewGame}, plays, 1},
      {"magic button count at the largest int, a new game", ThreeMovesIn, storeInt("DESKTOP_MAGIC_SHOW_COUNT", INT_MAX),
       {Act::NewGame}, magicShows, INT_MAX},
      {"win count at the largest int, a win", restarts::SavedAsTheLastRunFlies, storeInt("REAL_WIN_COUNT", INT_MAX),
       {}, realWins, INT_MAX},
      {"win count at the largest int, the win is recorded", restarts::SavedAsTheLastRunFlies,
       storeInt("REAL_WIN_COUNT", INT_MAX), {}, gamesWon, 1},
      {"second win count at the largest int, a win", restarts::SavedAsTheLastRunFlies,
       storeInt("REAL_WIN_COUNT_V1_1_3", INT_MAX), {}, realWinsFB, INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SavedGame saved = c.game();
    // Without a log the restart would take another path, and the counters would say nothing about
    // the stored values.
    ASSERT_FALSE(saved.undoInfo.empty()) << "the saved game should play out on the model";
    Restarts r;
    SaveAndRestart(r, saved, c.stored);
    // The run must pass through this state on the way to play, which shows that the saved game was
    // restored and not replaced by a new deal.
    ASSERT_TRUE(r.scene().RunUntil(GameState::DataSendCardState));
    // The game saved as its last run flies goes on to the win without any act, so its rows have an
    // empty act list.
    const bool won = c.game == restarts::SavedAsTheLastRunFlies;
    ASSERT_TRUE(r.scene().RunUntil(won ? GameState::GameWin : GameState::Player));
    for (const Act act : c.acts) Perform(r, act);
    EXPECT_EQ(c.read(r.scene()), c.expected);
  }
}

TEST(StoredValues, AStoredTimeIsShownAsAPlayTime) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    float stored;
    int shown;  // whole seconds
  };
  // A value that is not finite or lies below 0 is shown as 0. The upper limit of 359999 s is
  // 99:59:59, or 100 * 3600 - 1. Fractions are cut off, so 125.5 shows as 125.
  const Case cases[] = {
      {"not a number", kNaN, 0},           {"infinite", kInfinity, 0},     {"minus infinite", -kInfinity, 0},
      {"beyond the clock", 3e9f, 359999}, {"far below 0", -1e30f, 0},     {"below 0", -1, 0},
      {"a real time", 125.5f, 125},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restarts r;
    SaveAndRestart(r, ThreeMovesIn(), [&c](eng::PrefStore& s) { s.SetFloat("CURRENT_TIME", c.stored); });
    ASSERT_TRUE(r.scene().RunUntil(GameState::Player));
    EXPECT_EQ(r.game().Times(), c.shown);
    const std::vector<std::string>& bar = r.scene().topBar.calls;
    // Searched from the back, because the bar may have been given other times before the restored
    // one.
    const auto lastTime = std::find_if(bar.rbegin(), bar.rend(), [](const std::string& call) {
      return call.starts_with("time ");
    });
    ASSERT_NE(lastTime, bar.rend());
    EXPECT_EQ(*lastTime, "time " + std::to_string(c.shown));
  }
}

TEST(StoredValues, ALostLaunchCountKeepsTheSavedGameAndTheFirstLaunchTimes) {
  // Year, month, day, hour, minute and second. Being long past, it cannot be mistaken for a time
  // written during the test.
  const std::string olderTime = "2023 1 2 3 4 5";
  struct Case {
    const char* name;
    std::function<void(eng::PrefStore&)> lose;
  };
  const Case cases[] = {
      {"missing", [](eng::PrefStore& s) { s.DeleteKey("LAUNCH_COUNT"); }},
      {"a text", [](eng::PrefStore& s) { s.SetString("LAUNCH_COUNT", "3"); }},
      {"zero", [](eng::PrefStore& s) { s.SetInt("LAUNCH_COUNT", 0); }},
      {"below zero", [](eng::PrefStore& s) { s.SetInt("LAUNCH_COUNT", -3); }},
      {"both counters missing",
       [](eng::PrefStore& s) {
         s.DeleteKey("LAUNCH_COUNT");
         s.DeleteKey("LAUNCH_COUNT_V1_1_3");
       }},
  };
  const PlayedModel played(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restarts r;
    eng::LogCapture log;
    SaveAndRestart(r, ThreeMovesIn(), [&](eng::PrefStore& s) {
      // Both first launch times are replaced by the old one. If the lost count were taken for a
      // first launch, the current time would be written over them and the checks below would fail.
      s.SetString("FIRST_LANCH_TIME", olderTime);
      s.SetString("FIRST_LANCH_TIME_V1_1_3", olderTime);
      c.lose(s);
    });
    ASSERT_TRUE(r.scene().RunUntil(GameState::DataSendCardState)) << "the saved game was not restored";
    ASSERT_TRUE(r.scene().RunUntil(GameState::Player));
    EXPECT_EQ(Snap(r.game().Table()), Snap(played.table));
    EXPECT_EQ(r.game().Moves(), 3);
    // 2 and not 1: a restart with a lost count is still counted as a later launch. The other
    // counter reaches 2 as well, even in the case where both were deleted.
    EXPECT_EQ(r.scene().Data().LaunchCount(), 2);
    EXPECT_EQ(r.scene().Data().LaunchCount_FB(), 2);
    EXPECT_EQ(r.scene().Data().FirstInTime(), olderTime);
    EXPECT_EQ(r.scene().Data().FirstInTime_FB(), olderTime);
    // The controller keeps its own copy of the time, which has to agree with the stored text.
    EXPECT_EQ(r.controller().FirstInTime(), ToTimePoint(*Str2DateTime(olderTime)));
    EXPECT_TRUE(log.Contains("\"LAUNCH_COUNT\" is missing or unreadable"));
  }
}

// `text` with every `from` replaced by `to`.
std::string Replaced(const std::string& text, char from, const std::string& to) {
  // Works on one character at a time and does not look at its own output again, so the replacement
  // may contain the character it replaces: a line feed can become two.
  std::string out;
  for (const char c : text) out += c == from ? to : std::string(1, c);
  return out;
}

TEST(StoredValues, ASavedGameInALooserTextFormIsRestoredWhole) {
  const SavedGame saved = ThreeMovesIn();
  const std::string log = saved.undoInfo;
  const std::string order = NumberListText(saved.dealOrder);
  struct Case {
    const char* name;
    std::string undoInfo;
    std::string initialBrand;
  };
  // The edits change only white space. For doubled spaces the spaces are replaced before the line
  // feeds, since the other order would double the two spaces added after each line feed and leave
  // four.
  const Case cases[] = {
      {"a log with a line feed at the end", log + "\n", order},
      {"a log with a line feed at the start", "\n" + log, order},
      {"a log with carriage returns", Replaced(log, '\n', "\r\n") + "\r\n", order},
      {"a log with blank lines", Replaced(log, '\n', "\n\n"), order},
      {"a log with doubled spaces", Replaced(Replaced(log, ' ', "  "), '\n', "\n  "), order},
      {"a deal order with carriage returns and a line feed at the end", log, Replaced(order, '\n', "\r\n") + "\n"},
      {"a deal order with blank lines and spaces", log, "\n" + Replaced(order, '\n', " \n\n ")},
  };
  const PlayedModel played(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restarts r;
    eng::LogCapture capture;
    SaveAndRestart(r, saved, [&c](eng::PrefStore& s) {
      s.SetString("UNDO_INFO", c.undoInfo);
      s.SetString("INITIAL_BRAND", c.initialBrand);
    });
    ASSERT_TRUE(r.scene().RunUntil(GameState::DataSendCardState)) << "the saved game was not restored";
    ASSERT_TRUE(r.scene().RunUntil(GameState::Player));
    EXPECT_EQ(Snap(r.game().Table()), Snap(played.table));
    // Written out again, the log has its usual form, equal to the text before the edit, so the
    // looser form does not survive the restart.
    EXPECT_EQ(r.game().GetUndoInfoStr(), log);
    EXPECT_FALSE(capture.Contains("refused"));
  }
}

TEST(StoredValues, ARefusedSavedGameIsKeptAsideBeforeTheNewDeal) {
  const SavedGame saved = ThreeMovesIn();
  const std::string order = NumberListText(saved.dealOrder);
  std::string twice = order;
  twice.replace(0, twice.find('\n'), "0");  // the first id made 0, so 0 is there twice
  // Had the first id already been 0, the replacement would change nothing and the order would
  // still be valid.
  ASSERT_NE(twice, order);
  struct Case {
    const char* name;
    std::string undoInfo;
    std::string initialBrand;
  };
  // Each case fails at a different stage. "x" cannot be read as a number; the record with 9 can be
  // read but does not fit the table; an order with 0 twice is a list of numbers but not a deal;
  // "forty" is no number.
  const Case cases[] = {
      {"a line that is not a record", saved.undoInfo + "\n0-1 x 0 0", order},
      {"a record that does not fit the table", saved.undoInfo + "\n0-1 9 0 0", order},
      {"a deal order that is not one", saved.undoInfo, twice},
      {"a deal order that is no list of numbers", saved.undoInfo, order + "\nforty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restarts r;
    eng::LogCapture log;
    SaveAndRestart(r, saved, [&c](eng::PrefStore& s) {
      s.SetString("UNDO_INFO", c.undoInfo);
      s.SetString("INITIAL_BRAND", c.initialBrand);
    });
    ASSERT_TRUE(r.scene().RunUntil(GameState::Player));
    EXPECT_TRUE(log.Contains("saved game refused"));
    EXPECT_TRUE(log.Contains("kept under the keys that begin \"REFUSED_GAME1_\""));
    const eng::PrefStore& kept = r.store();
    // The text is compared with the edited form, so the record must hold exactly what was refused
    // and not a tidied version.
    EXPECT_EQ(kept.GetString("REFUSED_GAME1_UNDO_INFO", "none"), c.undoInfo);
    EXPECT_EQ(kept.GetString("REFUSED_GAME1_INITIAL_BRAND", "none"), c.initialBrand);
    // The default of -1 differs from every expected number below, so a key that was not copied
    // cannot pass for one that was.
    EXPECT_EQ(kept.GetInt("REFUSED_GAME1_HAVE_DATA", -1), 1);
    EXPECT_EQ(kept.GetInt("REFUSED_GAME1_GAMEDATA_DIFFICULT", -1), 0);
    EXPECT_EQ(kept.GetInt("REFUSED_GAME1_CURRENT_STEPS", -1), 3);
    EXPECT_EQ(kept.GetInt("REFUSED_GAME1_CURRENT_MOVES", -1), 3);
    EXPECT_EQ(kept.GetFloat("REFUSED_GAME1_CURRENT_TIME", -1), 10.5f);
    EXPECT_EQ(kept.GetInt("REFUSED_GAME1_CURRENT_SCORE", -1), 30);
    EXPECT_EQ(kept.GetInt("REFUSED_GAME1_UNDO_COUNT", -1), 1);
    EXPECT_EQ(kept.GetInt("REFUSED_GAME1_HINT_COUNT", -1), 2);
    EXPECT_EQ(r.game().Moves(), 0) << "a new game should be dealt";
  }
}

// Both refusals happen on the same store, so the second has to find the first number taken and
// move on to 2 instead of overwriting it.
TEST(StoredValues, EveryRefusedGameKeepsItsOwnRecord) {
  Restarts r;
  std::vector<std::string> logs;
  for (int refusal = 1; refusal <= 2; ++refusal) {
    SCOPED_TRACE(refusal);
    SavedGame saved = ThreeMovesIn();
    // The number of the refusal goes into the broken line, which makes the two logs different and
    // shows which one each record holds.
    saved.undoInfo += "\n0-" + std::to_string(refusal) + " x";
    logs.push_back(saved.undoInfo);
    // An empty function stands for no edit: the fault is already in the game being saved.
    SaveAndRestart(r, saved, {});
    ASSERT_TRUE(r.scene().RunUntil(GameState::Player));
  }
  for (size_t i = 0; i < logs.size(); ++i)
    EXPECT_EQ(r.store().GetString("REFUSED_GAME" + std::to_string(i + 1) + "_UNDO_INFO", "none"), logs[i]);
  EXPECT_FALSE(r.store().HasKey("REFUSED_GAME3_HAVE_DATA"));
}

TEST(StoredValues, ASavedGameWithoutItsLogRestoresTheDealWithFreshCounters) {
  struct Case {
    const char* name;
    std::function<void(eng::PrefStore&)> lose;
    // Empty when the key was deleted, so that no copy is expected either; otherwise the number
    // stored in place of the text.
    std::optional<int> kept;  // what was under the key
  };
  const Case cases[] = {
      {"missing", [](eng::PrefStore& s) { s.DeleteKey("UNDO_INFO"); }, std::nullopt},
      {"not a text", [](eng::PrefStore& s) { s.SetInt("UNDO_INFO", 7); }, 7},
  };
  // With 0 moves the model is the deal itself, which can still be rebuilt from the stored order
  // when the log is gone.
  const PlayedModel dealt(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restarts r;
    eng::LogCapture log;
    SaveAndRestart(r, ThreeMovesIn(), c.lose);
    ASSERT_TRUE(r.scene().RunUntil(GameState::DataSendCardState));
    ASSERT_TRUE(r.scene().RunUntil(GameState::Player));
    EXPECT_EQ(Snap(r.game().Table()), Snap(dealt.table));
    EXPECT_TRUE(r.game().Actions().empty());
    // The saved counters described a table three moves on. On the fresh deal they would be wrong,
    // so every one of them starts from 0 again.
    EXPECT_EQ(r.game().Moves(), 0);
    EXPECT_EQ(r.game().steps(), 0);
    EXPECT_EQ(r.game().Scores(), 0);
    EXPECT_EQ(r.game().Times(), 0);
    EXPECT_EQ(r.game().undoCount(), 0);
    EXPECT_EQ(r.game().hintCount(), 0);
    EXPECT_TRUE(log.Contains("without its action log"));
    // The counters that belonged to the lost log are not lost with it, nor what was under its key.
    EXPECT_EQ(r.store().GetInt("REFUSED_GAME1_CURRENT_MOVES", -1), 3);
    EXPECT_EQ(r.store().HasKey("REFUSED_GAME1_UNDO_INFO"), c.kept.has_value());
    if (c.kept) {
      // The value is kept with its own type: the 7 was stored as an int and is read back as one,
      // not as text.
      EXPECT_EQ(r.store().GetInt("REFUSED_GAME1_UNDO_INFO", -1), *c.kept);
    }
  }
}

}  // namespace
