#pragma once
// The typed façade over the preference store: one property per stored key with its type,
// default and clamp, the saved game and the per-difficulty statistics records, so the rest of
// the game never spells a key. Getters answer the key's default when the key is missing or holds
// a value of another type; setters write at once (the store commits at the end of the frame).
// Booleans are stored as the integers 1 and 0 and read as true only when the value is 1. A
// stored count of things (moves, steps, play, win and launch counts, coins, wands) reads as 0
// when it is below 0.
#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/card_style_settings.h"
#include "data/game_statistics.h"
#include "data/saved_game.h"
#include "data/table_data.h"

namespace eng {
class PrefStore;
}

class DataManager final : public TableData, public GameStatistics, public CardStyleSettings {
 public:
  // The lifetime statistics of one difficulty. Every figure lives only in the store, under its
  // base key followed directly by the record's id.
  class Statistics {
   public:
    Statistics(eng::PrefStore& store, int difficulty);

    // The difficulty index as decimal text, the suffix of every key.
    const std::string& id() const { return id_; }

    int GameWon() const;
    void SetGameWon(int value);
    int GameLost() const;
    void SetGameLost(int value);
    // Shortest winning time in whole seconds; 0 while there is none.
    int GameSWT() const;
    void SetGameSWT(int value);
    // Longest winning time in whole seconds.
    int GameLWT() const;
    void SetGameLWT(int value);
    // Average winning time in whole seconds.
    int GameAWT() const;
    void SetGameAWT(int value);
    // Fewest moves of a won game; 0 while there is none.
    int GameFWM() const;
    void SetGameFWM(int value);
    // Most moves of a won game.
    int GameMWM() const;
    void SetGameMWM(int value);
    // Games won without any undo.
    int GameWWU() const;
    void SetGameWWU(int value);
    int HightestScore() const;
    void SetHightestScore(int value);
    // Percentage of games won: 0 with no win, else won / (lost + won) × 100. Stored counts that
    // cannot be counts (a sum of zero or less) answer 0 rather than a division by zero.
    float GameWonRate() const;

    // One won game: `time` the table's time in seconds (counted in whole seconds, truncated
    // toward zero), `moves` moves, `usedUndo` whether any undo was used, `finalScore` the score
    // with every bonus. Counts saturate at the largest int, a negative stored count of wins is
    // taken as none, and a time that is not a number counts as 0.
    void AddWin(float time, int moves, bool usedUndo, int finalScore);
    // One abandoned game.
    void AddLoss();
    // Sets all nine figures to 0.
    void Reset();

   private:
    int Get(std::string_view base) const;
    void Set(std::string_view base, int value);

    eng::PrefStore& store_;
    std::string id_;
  };

  // Statistics are kept for one, two and four suits (ids "0", "1" and "2").
  static constexpr int kStatisticsCount = 3;
  // Steps of the win panel's video counter, indexed by NextNeedWinCount.
  static constexpr std::array<int, 3> needWinCount = {2, 3, 4};

  // A façade over `store`, which must outlive it.
  explicit DataManager(eng::PrefStore& store);
  DataManager(const DataManager&) = delete;
  DataManager& operator=(const DataManager&) = delete;

  // Hands the singleton its store: the app after opening the store, each test with its own.
  // Drops the façade built over the previous store; null withdraws the store. The store must
  // outlive every use of Instance() until it is withdrawn or replaced.
  static void UseStore(eng::PrefStore* store);
  // The singleton over the store handed to UseStore, created on first use. Calling it while no
  // store was handed over is a wiring fault: logged, and the data lives in memory only.
  static DataManager& Instance();

  // The screen orientation code (1-5) that locking the orientation stores; without a source,
  // locking keeps the stored orientation.
  void SetScreenOrientationSource(std::function<int()> source) { screenOrientation_ = std::move(source); }

  // --- settings ---
  bool SettingSoundControl() const;
  void SetSettingSoundControl(bool on);
  bool SettingLockOrientation() const;
  // Locking first stores the current screen orientation in SettingOrientation.
  void SetSettingLockOrientation(bool locked);
  // 1 portrait, 2 portrait upside down, 3 landscape left, 4 landscape right, 5 automatic.
  int SettingOrientation() const;
  void SetSettingOrientation(int code);
  bool SettingTapMove() const;
  void SetSettingTapMove(bool on);

  // The desktop window as the player left it: its place and size out of full screen, and whether
  // it was full screen. None before a window was first put away, or when the stored size is not
  // one a window can have (logged).
  struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
    bool fullscreen = false;
    bool operator==(const WindowPlace&) const = default;
  };
  std::optional<WindowPlace> SettingWindow() const;
  void SetSettingWindow(const WindowPlace& place);
  bool SettingWinAnimation() const;
  void SetSettingWinAnimation(bool on);
  bool SettingAutoHint() const;
  void SetSettingAutoHint(bool on);
  // New random deals only among deals the solver proves winnable (off by default).
  bool SettingWinnableOnly() const;
  void SetSettingWinnableOnly(bool on);
  // The background check and its notice when the game can no longer be won (on by default).
  bool SettingNoWinNotice() const;
  void SetSettingNoWinNotice(bool on);
  bool SettingLeftHandMode() const;
  void SetSettingLeftHandMode(bool on);
  int SettingDifficulty() const override;
  void SetSettingDifficulty(int difficulty);
  int SettingCardFront() const override;
  void SetSettingCardFront(int style);
  int SettingCardBack() const override;
  void SetSettingCardBack(int back);
  int SettingBG() const;
  void SetSettingBG(int background);

  // --- economy ---
  int CoinCount() const;
  void SetCoinCount(int coins);
  int MagicCount() const;
  void SetMagicCount(int wands);
  int UsedMagicCount() const;
  // A negative count is stored as 0.
  void SetUsedMagicCount(int count) override;
  int UsedMagicCount4Desktop() const;
  // A negative count is stored as 0.
  void SetUsedMagicCount4Desktop(int count) override;
  int DMMSC() const;
  void SetDMMSC(int count);
  int DSCBCM() const;
  void SetDSCBCM(int count);

  // --- the saved game ---
  bool HaveData() const;
  // Writes the deal order text.
  void SaveInitialBrand(std::span<const int> order) override;
  // The stored deal order, one element per stored number; nullopt when none is stored, and
  // (logged as an error) when the stored text is not a list of numbers.
  std::optional<std::vector<int>> GetInitialBrand() const override;
  // The deal number as decimal text under "DEAL_NUMBER", empty for none; anything but a number
  // in range reads as none (logged).
  void SaveDealNumber(std::optional<uint32_t> number) override;
  std::optional<uint32_t> GetDealNumber() const override;
  int GameCurrentSteps() const;
  int GameCurrentMove() const;
  // As a play time (core/counters.h PlayTime): not a number, infinite or below 0 reads as 0,
  // and a time beyond the clock's as its longest.
  float GameCurrentTime() const;
  int GameCurrentScore() const;
  std::string UndoInfoStr() const override;
  // Whether "UNDO_INFO" holds a text: a saved game without one has lost its log.
  bool HasUndoInfo() const;
  int UndoCount() const;
  int HintCount() const;
  bool IsUndo() const;
  void SetIsUndo(bool used) override;
  int GameDifficult() const override;
  void SetGameDifficult(int difficulty) override;

  // Saves the game on the table. While it is playing: its deal order (when it has one),
  // difficulty, counters, time and log, then HAVE_DATA = true; otherwise HAVE_DATA = false alone.
  // Then commits the store, so this save and every change made before it in the same action
  // (the undo flag, a new deal's settings) land in one transaction: a process killed at any
  // moment leaves either the previous saved game or this one, never a mixture.
  void SaveGame(const SavedGame& game);
  // The saved game as stored (playing = HaveData), each counter read as its getter reads it; an
  // unreadable deal order reads as none. The counters belong to the log: without a stored log
  // they are those of a fresh deal (all 0), never the lost log's.
  SavedGame LoadSavedGame() const;
  // Keeps the saved game that a restore refused, before a new deal overwrites it: copies each of
  // its keys, with the value exactly as stored, under "REFUSED_GAME" + n + "_" + the key, n the
  // first number not used by a game kept before. Logs and answers that prefix.
  std::string KeepRefusedGame();

  // --- statistics ---
  // The record of a difficulty index, or null for an index that keeps none.
  Statistics* StatisticsOf(int difficulty);
  std::array<Statistics, kStatisticsCount>& statistics() { return statistics_; }
  // The win update on the record of the game on the table (GameDifficult), with the stored undo
  // flag; a difficulty without a record is logged and left alone.
  void RecordWin(float time, int moves, int finalScore);
  // Counts a lost game for `difficulty`; an index without a record is logged and ignored.
  void AddGameLost(int difficulty) override;

  // --- launches and play counters ---
  int LaunchCount() const override;
  void SetLaunchCount(int count);
  // Counts this launch: LaunchCount + 1, held at the largest int, and answers it. A count that
  // is missing, unreadable or below 1 while the store holds what only a launch writes (its
  // first launch time, a deal order, a saved game) was lost, not never written: it is logged and
  // this launch counts as the second, so the saved game is restored and nothing is overwritten
  // as on a first launch.
  int CountLaunch();
  std::string FirstInTime() const;
  void SetFirstInTime(std::string_view dateTime);
  int LaunchCount_FB() const;
  void SetLaunchCount_FB(int count);
  // The same for the second counter, whose launches leave their first launch time.
  int CountLaunch_FB();
  std::string FirstInTime_FB() const;
  void SetFirstInTime_FB(std::string_view dateTime);
  int RealPlayCount() const override;
  void SetRealPlayCount(int count) override;
  int RealWinCount() const;
  void SetRealWinCount(int count);
  int RealWinCount_FB() const;
  void SetRealWinCount_FB(int count);
  int VideoNeedWinCount() const;
  void SetVideoNeedWinCount(int count);
  int NextNeedWinCount() const;
  // Stored within the indices of needWinCount (at most 2, at least 0).
  void SetNextNeedWinCount(int index);
  // The win panel closed with its video button shown: after a watched video (`click`) the next
  // offer needs needWinCount[0] wins, after each ignored one the next step up to the last.
  void UpdateVideoNeedWinCount(bool click);

  // --- flags ---
  bool CanShowFB() const;
  void SetCanShowFB(bool can);
  bool IsFLClick() const;
  void SetIsFLClick(bool clicked);
  // Alternating: every read flips the stored switch; the reads answer false, true, false, ...
  bool ShowLocalITtAD();
  // The local promotion entries' remaining counts, one decimal number a line ("LOCALADCACHED").
  std::string LocalADCached() const;
  void SetLocalADCached(std::string_view counts);
  // Read-once: true only while the stored flag is 1; every read stores 0.
  bool IsFirstOpenWinPanel();
  bool IsFirstShowDesktopMagic();

  // --- theme prices ---
  // The coins still to pay for item `i` of a price kind (LOCK_BG, LOCK_CARDBACK,
  // LOCK_CARDFACE); 0 for unlocked items and for anything outside the price table, for which
  // no key is read.
  int GetResPrice(std::string_view key, int i) const;
  // Stores 0 under key + i: the item is unlocked for good.
  void UnLockRes(std::string_view key, int i);

  bool HasKey(std::string_view key) const;
  // Writes every pending change to the disk now.
  void Save();

 private:
  bool GetBool(std::string_view key, bool fallback) const;
  void SetBool(std::string_view key, bool value);
  bool ReadOnce(std::string_view key);
  int GetCount(std::string_view key, int fallback) const;

  eng::PrefStore& store_;
  std::array<Statistics, kStatisticsCount> statistics_;
  std::function<int()> screenOrientation_;
};
