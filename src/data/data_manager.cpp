/*
 * Turns typed reads and writes of settings, coins, the saved game, statistics and launch counts
 * into reads and writes of single keys in one preference store. Stored values are not cached:
 * getters go back to the store, so the façade and its statistics records see each other's writes
 * at once. Instance builds the façade on first use over the store given to UseStore, and changing
 * the store discards it. SaveGame and LoadSavedGame move a whole game through these keys, and
 * RecordWin joins the stored difficulty and undo flag to the figures of a win.
 */
#include "data/data_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <utility>

#include "core/counters.h"
#include "core/deal_order.h"
#include "data/my_string_keys.h"
#include "data/number_list.h"
#include "engine/log.h"
#include "engine/pref_store.h"

namespace {
using K = MyStringKeys;

constexpr int kIntMax = std::numeric_limits<int>::max();

// Truncated toward zero and kept within int; not a number counts as 0.
int WholeSeconds(float time) {
  // This test has to come first, since a clamp passes a NaN through and converting one to int is
  // undefined.
  if (std::isnan(time)) return 0;
  // The clamp works in double, which holds every int exactly; a float would round the largest int
  // up to 2147483648, which no longer fits. So 7.9 gives 7 and an infinite time gives the largest
  // int.
  return static_cast<int>(std::clamp<double>(std::trunc(time), std::numeric_limits<int>::min(), kIntMax));
}

// The number follows the base with no separator: base "A" and index 12 give "A12".
std::string Key(std::string_view base, int index) { return std::string(base) + std::to_string(index); }

// One row of the price table. GetResPrice matches `kind` and `index` together and uses `price`
// only as the default for a key that is not stored yet.
struct Price {
  std::string_view kind;
  int index;
  int price;
};

// The lockable theme items and their prices while locked.
constexpr Price kPrices[] = {
    {K::LOCK_BG, 1, 239},       {K::LOCK_BG, 2, 119},       {K::LOCK_BG, 3, 299},
    {K::LOCK_CARDBACK, 1, 239}, {K::LOCK_CARDBACK, 2, 239}, {K::LOCK_CARDBACK, 3, 119},
    {K::LOCK_CARDBACK, 5, 239}, {K::LOCK_CARDBACK, 6, 119}, {K::LOCK_CARDFACE, 1, 299},
};

// The text stored under `key`; nullopt when the key is missing or holds another type (told
// apart from a stored text by reading with two different defaults).
std::optional<std::string> StoredText(const eng::PrefStore& store, std::string_view key) {
  if (!store.HasKey(key)) return std::nullopt;
  std::string text = store.GetString(key, "0");
  // A stored "0" answers "0" to both reads and is returned. A value of another type follows the
  // default, "0" and then "1", and so counts as no text.
  if (text == "0" && store.GetString(key, "1") == "1") return std::nullopt;
  return text;
}

// Every key of the saved game.
constexpr std::string_view kSavedGameKeys[] = {
    K::HAVE_DATA,     K::INITIAL_BRAND, K::GAMEDATA_DIFFICULT, K::CURRENT_STEPS,
    K::CURRENT_MOVES, K::CURRENT_TIME,  K::CURRENT_SCORE,      K::UNDO_INFO,
    K::UNDO_COUNT,    K::HINT_COUNT,    K::IS_UNDO,
};

// Copies the value stored under `from`, of whichever type it is, to `to`. The store reads a
// value of another type as the default, so each type is read with two defaults.
void CopyValue(eng::PrefStore& store, std::string_view from, const std::string& to) {
  // A stored int 0 answers 0 under both defaults and is copied as an int. A stored float answers
  // the int reads with 0 and then 1, so it falls through to the float test. A missing key passes
  // none of the tests, and `to` is left unwritten.
  if (const std::optional<std::string> text = StoredText(store, from)) {
    store.SetString(to, *text);
  } else if (const int i = store.GetInt(from, 0); i != 0 || store.GetInt(from, 1) == 0) {
    store.SetInt(to, i);
  } else if (const float f = store.GetFloat(from, 0); f != 0 || store.GetFloat(from, 1) == 0) {
    store.SetFloat(to, f);
  }
}

// Whether a launch count below 1 was lost: the store holds what only a launch writes.
bool LaunchedBefore(const eng::PrefStore& store, std::initializer_list<std::string_view> traces) {
  // Only the presence of a key counts, so a trace whose value has the wrong type still proves an
  // earlier launch.
  return std::any_of(traces.begin(), traces.end(), [&store](std::string_view key) { return store.HasKey(key); });
}

// Counts a launch under `countKey` (DataManager::CountLaunch); `traces` are the keys only a launch
// counted there writes.
int CountOn(eng::PrefStore& store, std::string_view countKey, std::initializer_list<std::string_view> traces) {
  int before = StoredCount(store.GetInt(countKey, 0));
  // With a count of 0 and no trace this is a first launch and 1 is stored; with a trace `before`
  // becomes 1 and 2 is stored. The traces must therefore be written after the launch is counted,
  // or a true first launch would count as the second.
  if (before < 1 && LaunchedBefore(store, traces)) {
    eng::LogError("DataManager: \"" + std::string(countKey) +
                  "\" is missing or unreadable although earlier launches left their data; this launch counts as "
                  "the second");
    before = 1;
  }
  const int count = Incremented(before);
  store.SetInt(countKey, count);
  return count;
}

// The records are listed by hand because Statistics has no default constructor; a change of
// kStatisticsCount without a matching change here does not compile. Each id has to equal its
// position, since StatisticsOf uses the difficulty as the array index.
std::array<DataManager::Statistics, DataManager::kStatisticsCount> MakeStatistics(eng::PrefStore& store) {
  return {DataManager::Statistics(store, 0), DataManager::Statistics(store, 1), DataManager::Statistics(store, 2)};
}

// Borrowed, not owned. The façade below keeps a reference to this store, so it has to be dropped
// whenever the pointer changes.
eng::PrefStore* g_store = nullptr;
std::unique_ptr<DataManager> g_instance;
}  // namespace

// --- Statistics ---

DataManager::Statistics::Statistics(eng::PrefStore& store, int difficulty)
    : store_(store), id_(std::to_string(difficulty)) {}

// A figure that was never stored reads as 0, which AddWin relies on to recognise a record without
// wins.
int DataManager::Statistics::Get(std::string_view base) const { return store_.GetInt(std::string(base) + id_, 0); }
void DataManager::Statistics::Set(std::string_view base, int value) { store_.SetInt(std::string(base) + id_, value); }

int DataManager::Statistics::GameWon() const { return Get(K::GAMES_WON); }
void DataManager::Statistics::SetGameWon(int value) { Set(K::GAMES_WON, value); }
int DataManager::Statistics::GameLost() const { return Get(K::GAMES_LOST); }
void DataManager::Statistics::SetGameLost(int value) { Set(K::GAMES_LOST, value); }
int DataManager::Statistics::GameSWT() const { return Get(K::SHORTEST_WINNGING_TIME); }
void DataManager::Statistics::SetGameSWT(int value) { Set(K::SHORTEST_WINNGING_TIME, value); }
int DataManager::Statistics::GameLWT() const { return Get(K::LONGEST_WINNGING_TIME); }
void DataManager::Statistics::SetGameLWT(int value) { Set(K::LONGEST_WINNGING_TIME, value); }
int DataManager::Statistics::GameAWT() const { return Get(K::AVERAGE_WINNGING_TIME); }
void DataManager::Statistics::SetGameAWT(int value) { Set(K::AVERAGE_WINNGING_TIME, value); }
int DataManager::Statistics::GameFWM() const { return Get(K::FREWETS_WINNING_MOVES); }
void DataManager::Statistics::SetGameFWM(int value) { Set(K::FREWETS_WINNING_MOVES, value); }
int DataManager::Statistics::GameMWM() const { return Get(K::MOST_WINNING_MOVES); }
void DataManager::Statistics::SetGameMWM(int value) { Set(K::MOST_WINNING_MOVES, value); }
int DataManager::Statistics::GameWWU() const { return Get(K::WINS_WITHOUT_UNDO); }
void DataManager::Statistics::SetGameWWU(int value) { Set(K::WINS_WITHOUT_UNDO, value); }
int DataManager::Statistics::HightestScore() const { return Get(K::HIGHTEST_SCORE); }
void DataManager::Statistics::SetHightestScore(int value) { Set(K::HIGHTEST_SCORE, value); }

float DataManager::Statistics::GameWonRate() const {
  const int won = GameWon();
  if (won == 0) return 0;
  // The sum is taken in 64 bits because two large int counts could overflow. Three wins and one
  // loss make 4 games played and a rate of 75.
  const int64_t played = int64_t{GameLost()} + won;
  if (played <= 0) return 0;
  return static_cast<float>(won) / static_cast<float>(played) * 100;
}

void DataManager::Statistics::AddWin(float time, int moves, bool usedUndo, int finalScore) {
  const int seconds = WholeSeconds(time);
  // The old count and the old average are both read before SetGameWon runs, because the new
  // average is weighted by the wins before this one. A negative count is raised to 0, which also
  // keeps the divisor below at 1 or more.
  const int64_t wins = std::max(GameWon(), 0);
  const int64_t average = GameAWT();
  SetGameWon(Incremented(static_cast<int>(wins)));
  // Two wins averaging 100 seconds and a new one of 131 give (131 + 2 * 100) / 3 = 110, the
  // fraction dropped. The 64-bit product cannot overflow, and a weighted mean of two ints fits an
  // int again.
  SetGameAWT(static_cast<int>((seconds + wins * average) / (wins + 1)));
  // 0 means no record yet for the shortest time and the fewest moves, so the first win has to be
  // let in explicitly. The longest time and the most moves need no such test, as a first win above
  // 0 beats the 0. A first win of 95 seconds sets both times to 95.
  if (GameSWT() == 0 || seconds < GameSWT()) SetGameSWT(seconds);
  if (GameLWT() < seconds) SetGameLWT(seconds);
  if (GameFWM() == 0 || moves < GameFWM()) SetGameFWM(moves);
  if (GameMWM() < moves) SetGameMWM(moves);
  if (!usedUndo) SetGameWWU(Incremented(GameWWU()));
  if (HightestScore() < finalScore) SetHightestScore(finalScore);
}

void DataManager::Statistics::AddLoss() { SetGameLost(Incremented(GameLost())); }

// Writes zeros and leaves the keys in the store. A figure added to the record has to be added to
// this list too, or it would survive a reset.
void DataManager::Statistics::Reset() {
  for (std::string_view base : {K::GAMES_WON, K::GAMES_LOST, K::SHORTEST_WINNGING_TIME, K::LONGEST_WINNGING_TIME,
                                K::AVERAGE_WINNGING_TIME, K::FREWETS_WINNING_MOVES, K::MOST_WINNING_MOVES,
                                K::WINS_WITHOUT_UNDO, K::HIGHTEST_SCORE})
    Set(base, 0);
}

// --- the singleton ---

DataManager::DataManager(eng::PrefStore& store) : store_(store), statistics_(MakeStatistics(store)) {}

// The façade goes first because it refers to the old store. References and Statistics pointers
// obtained through Instance() earlier are invalid after this call, and the screen orientation
// source is lost with the façade, so it has to be set again on the new one.
void DataManager::UseStore(eng::PrefStore* store) {
  g_instance.reset();
  g_store = store;
}

DataManager& DataManager::Instance() {
  if (!g_instance) {
    if (!g_store) {
      // A programming slip, but the game keeps running: on a store that forgets at exit.
      eng::LogError("DataManager: used before the preference store was opened; keeping data in memory only");
      // Being static, the fallback outlives this call and is made only once: if a store is later
      // withdrawn, the next use without one finds the data kept here before.
      static std::unique_ptr<eng::PrefStore> fallback = eng::PrefStore::InMemory();
      // Remembering the fallback as the current store keeps later calls from logging the error
      // again.
      g_store = fallback.get();
    }
    g_instance = std::make_unique<DataManager>(*g_store);
  }
  return *g_instance;
}

// --- encodings ---

bool DataManager::GetBool(std::string_view key, bool fallback) const {
  // The comparison is with 1 and not with "other than 0", so a stored 2 reads as false even where
  // the fallback is true.
  return store_.GetInt(key, fallback ? 1 : 0) == 1;
}
void DataManager::SetBool(std::string_view key, bool value) { store_.SetInt(key, value ? 1 : 0); }

// The fallback passes through StoredCount as well, so a default has to be a valid count itself.
int DataManager::GetCount(std::string_view key, int fallback) const {
  return StoredCount(store_.GetInt(key, fallback));
}

// A missing key reads as 1, so the first call on a fresh store answers true and later ones false.
// Asking uses the answer up: call it only where the first-time action really follows.
bool DataManager::ReadOnce(std::string_view key) {
  const bool first = store_.GetInt(key, 1) == 1;
  store_.SetInt(key, 0);
  return first;
}

// --- settings ---

bool DataManager::SettingSoundControl() const { return GetBool(K::SETTING_SOUND_CONTROL, true); }
void DataManager::SetSettingSoundControl(bool on) { SetBool(K::SETTING_SOUND_CONTROL, on); }
bool DataManager::SettingLockOrientation() const { return GetBool(K::SETTING_LOCK_ORIENTATION, false); }

void DataManager::SetSettingLockOrientation(bool locked) {
  // The empty source is tested because calling an empty std::function throws. Unlocking skips this
  // step, so the orientation stored at the last lock stays.
  if (locked && screenOrientation_) SetSettingOrientation(screenOrientation_());
  SetBool(K::SETTING_LOCK_ORIENTATION, locked);
}

int DataManager::SettingOrientation() const { return store_.GetInt(K::SETTING_ORIENTATION, 1); }
void DataManager::SetSettingOrientation(int code) { store_.SetInt(K::SETTING_ORIENTATION, code); }
namespace {
constexpr std::string_view kWindowX = "WINDOW_X", kWindowY = "WINDOW_Y", kWindowWidth = "WINDOW_WIDTH",
                           kWindowHeight = "WINDOW_HEIGHT", kWindowFullscreen = "WINDOW_FULLSCREEN";
// No screen is wider or taller; a larger stored size is damage.
constexpr int kMaxWindowSide = 16384;
}  // namespace

std::optional<DataManager::WindowPlace> DataManager::SettingWindow() const {
  // Both sides of the size must be stored; a missing position or full screen flag only falls back
  // to 0, 0 and false. This early return is silent because having no stored window is normal
  // before the first save.
  if (!store_.HasKey(kWindowWidth) || !store_.HasKey(kWindowHeight)) return std::nullopt;
  WindowPlace place;
  place.width = store_.GetInt(kWindowWidth, 0);
  place.height = store_.GetInt(kWindowHeight, 0);
  if (place.width <= 0 || place.height <= 0 || place.width > kMaxWindowSide || place.height > kMaxWindowSide) {
    eng::LogError("the stored window size " + std::to_string(place.width) + "x" + std::to_string(place.height) +
                  " is not one a window can have; the window opens at its default size");
    return std::nullopt;
  }
  // The position is not limited to a range as the size is; coordinates below 0 are passed on as
  // stored.
  place.x = store_.GetInt(kWindowX, 0);
  place.y = store_.GetInt(kWindowY, 0);
  place.fullscreen = GetBool(kWindowFullscreen, false);
  return place;
}

// Stores the values unchecked and leaves the checking to SettingWindow: a width of 0 written here
// reads back as no window place.
void DataManager::SetSettingWindow(const WindowPlace& place) {
  store_.SetInt(kWindowX, place.x);
  store_.SetInt(kWindowY, place.y);
  store_.SetInt(kWindowWidth, place.width);
  store_.SetInt(kWindowHeight, place.height);
  SetBool(kWindowFullscreen, place.fullscreen);
}

bool DataManager::SettingTapMove() const { return GetBool(K::SETTING_TAP_MOVE, true); }
void DataManager::SetSettingTapMove(bool on) { SetBool(K::SETTING_TAP_MOVE, on); }
bool DataManager::SettingWinAnimation() const { return GetBool(K::SETTING_WINANIMATION, true); }
void DataManager::SetSettingWinAnimation(bool on) { SetBool(K::SETTING_WINANIMATION, on); }
bool DataManager::SettingAutoHint() const { return GetBool(K::SETTING_AUTOHINTS, true); }
void DataManager::SetSettingAutoHint(bool on) { SetBool(K::SETTING_AUTOHINTS, on); }
bool DataManager::SettingWinnableOnly() const { return GetBool(K::SETTING_WINNABLE_ONLY, false); }
void DataManager::SetSettingWinnableOnly(bool on) { SetBool(K::SETTING_WINNABLE_ONLY, on); }
bool DataManager::SettingNoWinNotice() const { return GetBool(K::SETTING_NO_WIN_NOTICE, true); }
void DataManager::SetSettingNoWinNotice(bool on) { SetBool(K::SETTING_NO_WIN_NOTICE, on); }
bool DataManager::SettingLeftHandMode() const { return GetBool(K::SETTING_LEFTHANDMODE, false); }
void DataManager::SetSettingLeftHandMode(bool on) { SetBool(K::SETTING_LEFTHANDMODE, on); }
// Kept apart from GameDifficult, the difficulty of the game on the table. RecordWin uses that one,
// so changing this setting in the middle of a game does not move its win to another record.
int DataManager::SettingDifficulty() const { return store_.GetInt(K::SETTING_DIFFICULTY, 0); }
void DataManager::SetSettingDifficulty(int difficulty) { store_.SetInt(K::SETTING_DIFFICULTY, difficulty); }
int DataManager::SettingCardFront() const { return store_.GetInt(K::SETTING_CARDS_FRONT, 0); }
void DataManager::SetSettingCardFront(int style) { store_.SetInt(K::SETTING_CARDS_FRONT, style); }
int DataManager::SettingCardBack() const { return store_.GetInt(K::SETTING_CARDS_BACK, 0); }
void DataManager::SetSettingCardBack(int back) { store_.SetInt(K::SETTING_CARDS_BACK, back); }
int DataManager::SettingBG() const { return store_.GetInt(K::SETTING_BG, 0); }
void DataManager::SetSettingBG(int background) { store_.SetInt(K::SETTING_BG, background); }

// --- economy ---

int DataManager::CoinCount() const { return GetCount(K::COIN_COUNT, 0); }
// Stored as given: an amount below 0 stays in the store, and CoinCount reads it as 0. The two
// used-wand setters below raise a negative count to 0 before storing it.
void DataManager::SetCoinCount(int coins) { store_.SetInt(K::COIN_COUNT, coins); }
int DataManager::MagicCount() const { return GetCount(K::MAGIC_COUNT, 5); }
void DataManager::SetMagicCount(int wands) { store_.SetInt(K::MAGIC_COUNT, wands); }
int DataManager::UsedMagicCount() const { return GetCount(K::USED_MAGIC_COUNT, 0); }
void DataManager::SetUsedMagicCount(int count) { store_.SetInt(K::USED_MAGIC_COUNT, std::max(count, 0)); }
int DataManager::UsedMagicCount4Desktop() const { return GetCount(K::USED_MAGIC_COUNT4DESKTOP, 0); }
void DataManager::SetUsedMagicCount4Desktop(int count) {
  store_.SetInt(K::USED_MAGIC_COUNT4DESKTOP, std::max(count, 0));
}
int DataManager::DMMSC() const { return GetCount(K::DESKTOP_MAGIC_SHOW_COUNT, 99); }
void DataManager::SetDMMSC(int count) { store_.SetInt(K::DESKTOP_MAGIC_SHOW_COUNT, count); }
int DataManager::DSCBCM() const { return GetCount(K::DIEPANEL_SHOW_COUNT_NOT_CLICK_MAGIC, 99); }
void DataManager::SetDSCBCM(int count) { store_.SetInt(K::DIEPANEL_SHOW_COUNT_NOT_CLICK_MAGIC, count); }

// --- the saved game ---

bool DataManager::HaveData() const { return GetBool(K::HAVE_DATA, false); }

void DataManager::SaveInitialBrand(std::span<const int> order) {
  store_.SetString(K::INITIAL_BRAND, NumberListText(order));
}

std::optional<std::vector<int>> DataManager::GetInitialBrand() const {
  const std::string text = store_.GetString(K::INITIAL_BRAND, "");
  // Nothing stored, an empty text and a value of another type all end here without a log entry;
  // only a text that is present but cannot be parsed is reported.
  if (text.empty()) return std::nullopt;
  std::optional<std::vector<int>> order = ParseNumberList(text);
  if (!order) eng::LogError("DataManager: the stored deal order is not a list of numbers; it is not used");
  return order;
}

// Having no number is written as an empty text, which replaces the number of the deal before. 0
// could not mark it, because 0 is a valid deal number.
void DataManager::SaveDealNumber(std::optional<uint32_t> number) {
  store_.SetString(K::DEAL_NUMBER, number ? std::to_string(*number) : std::string());
}

std::optional<uint32_t> DataManager::GetDealNumber() const {
  const std::string text = store_.GetString(K::DEAL_NUMBER, "");
  if (text.empty()) return std::nullopt;
  const auto number = ParseDealNumber(text);
  if (!number) eng::LogError("DataManager: the stored deal number is not a number from 0 to 4294967295; none is shown");
  return number;
}

int DataManager::GameCurrentSteps() const { return GetCount(K::CURRENT_STEPS, 0); }
int DataManager::GameCurrentMove() const { return GetCount(K::CURRENT_MOVES, 0); }
float DataManager::GameCurrentTime() const { return PlayTime(store_.GetFloat(K::CURRENT_TIME, 0)); }
// Any int is a score: every change to it saturates.
int DataManager::GameCurrentScore() const { return store_.GetInt(K::CURRENT_SCORE, 500); }
std::string DataManager::UndoInfoStr() const { return store_.GetString(K::UNDO_INFO, ""); }
// UndoInfoStr answers an empty text both for an empty log and for a missing one. This tells them
// apart: a stored empty text still counts as a log.
bool DataManager::HasUndoInfo() const { return StoredText(store_, K::UNDO_INFO).has_value(); }
int DataManager::UndoCount() const { return GetCount(K::UNDO_COUNT, 0); }
int DataManager::HintCount() const { return GetCount(K::HINT_COUNT, 0); }
bool DataManager::IsUndo() const { return GetBool(K::IS_UNDO, false); }
void DataManager::SetIsUndo(bool used) { SetBool(K::IS_UNDO, used); }
int DataManager::GameDifficult() const { return store_.GetInt(K::GAMEDATA_DIFFICULT, 0); }
void DataManager::SetGameDifficult(int difficulty) { store_.SetInt(K::GAMEDATA_DIFFICULT, difficulty); }

void DataManager::SaveGame(const SavedGame& game) {
  if (game.playing) {
    // Order and number are replaced together or not at all, so a game without an order leaves the
    // stored pair as it was.
    if (!game.dealOrder.empty()) {
      SaveInitialBrand(game.dealOrder);
      SaveDealNumber(game.dealNumber);
    }
    SetGameDifficult(game.difficulty);
    store_.SetInt(K::CURRENT_STEPS, game.steps);
    store_.SetInt(K::CURRENT_MOVES, game.moves);
    store_.SetFloat(K::CURRENT_TIME, game.time);
    store_.SetInt(K::CURRENT_SCORE, game.score);
    store_.SetString(K::UNDO_INFO, game.undoInfo);
    store_.SetInt(K::UNDO_COUNT, game.undoCount);
    store_.SetInt(K::HINT_COUNT, game.hintCount);
  }
  // A game that is no longer playing changes only this flag; the other keys keep their last
  // values, so GameDifficult still answers for the finished game.
  SetBool(K::HAVE_DATA, game.playing);
  store_.Flush();
}

SavedGame DataManager::LoadSavedGame() const {
  SavedGame game;
  game.playing = HaveData();
  game.dealOrder = GetInitialBrand().value_or(std::vector<int>{});
  game.dealNumber = GetDealNumber();
  game.difficulty = GameDifficult();
  // Order, number and difficulty are already filled in, so the deal itself survives a lost log.
  // The score is set to 0 explicitly here, whereas GameCurrentScore would answer 500 for a missing
  // key.
  if (!HasUndoInfo()) {
    game.score = 0;
    return game;
  }
  game.undoInfo = UndoInfoStr();
  game.steps = GameCurrentSteps();
  game.moves = GameCurrentMove();
  game.time = GameCurrentTime();
  game.score = GameCurrentScore();
  game.undoCount = UndoCount();
  game.hintCount = HintCount();
  return game;
}

std::string DataManager::KeepRefusedGame() {
  std::string prefix;
  for (int n = 1; n < kIntMax; ++n) {
    prefix = Key(K::REFUSED_GAME, n) + "_";
    // A number counts as taken when its HAVE_DATA copy exists: with games 1 and 2 kept, the loop
    // stops at 3. The game being kept therefore needs a stored HAVE_DATA, or the next call would
    // find the same number free.
    if (!store_.HasKey(prefix + std::string(K::HAVE_DATA))) break;
  }
  for (const std::string_view key : kSavedGameKeys) CopyValue(store_, key, prefix + std::string(key));
  eng::LogError("DataManager: the refused saved game is kept under the keys that begin \"" + prefix + "\"");
  return prefix;
}

// --- statistics ---

DataManager::Statistics* DataManager::StatisticsOf(int difficulty) {
  // The range is tested before the cast, which would turn a negative index into a huge one. The
  // pointer leads into this façade and is valid only as long as the façade is.
  if (difficulty < 0 || difficulty >= kStatisticsCount) return nullptr;
  return &statistics_[static_cast<size_t>(difficulty)];
}

// Difficulty and undo flag come from the store and not from the caller, so a win has to be
// recorded before a new deal overwrites either of them.
void DataManager::RecordWin(float time, int moves, int finalScore) {
  const int difficulty = GameDifficult();
  Statistics* record = StatisticsOf(difficulty);
  if (!record) {
    eng::LogError("DataManager: a win at difficulty " + std::to_string(difficulty) + " has no statistics record");
    return;
  }
  record->AddWin(time, moves, IsUndo(), finalScore);
}

void DataManager::AddGameLost(int difficulty) {
  Statistics* record = StatisticsOf(difficulty);
  if (!record) {
    eng::LogError("DataManager: a lost game at difficulty " + std::to_string(difficulty) +
                  " has no statistics record");
    return;
  }
  record->AddLoss();
}

// --- launches and play counters ---

int DataManager::LaunchCount() const { return GetCount(K::LAUNCH_COUNT, 0); }
void DataManager::SetLaunchCount(int count) { store_.SetInt(K::LAUNCH_COUNT, count); }
// Has to run before SetFirstInTime and before the first deal is saved, since both write keys that
// CountOn takes as traces of an earlier launch.
int DataManager::CountLaunch() {
  return CountOn(store_, K::LAUNCH_COUNT, {K::FIRST_LANCH_TIME, K::INITIAL_BRAND, K::HAVE_DATA});
}
std::string DataManager::FirstInTime() const { return store_.GetString(K::FIRST_LANCH_TIME, ""); }
void DataManager::SetFirstInTime(std::string_view dateTime) { store_.SetString(K::FIRST_LANCH_TIME, dateTime); }
int DataManager::LaunchCount_FB() const { return GetCount(K::LAUNCH_COUNT_V1_1_3, 0); }
void DataManager::SetLaunchCount_FB(int count) { store_.SetInt(K::LAUNCH_COUNT_V1_1_3, count); }
// Looks only at its own first launch time: a deal order or saved game may come from launches this
// second counter never counted, and so proves nothing about it.
int DataManager::CountLaunch_FB() { return CountOn(store_, K::LAUNCH_COUNT_V1_1_3, {K::FIRST_LANCH_TIME_V1_1_3}); }
std::string DataManager::FirstInTime_FB() const { return store_.GetString(K::FIRST_LANCH_TIME_V1_1_3, ""); }
void DataManager::SetFirstInTime_FB(std::string_view dateTime) {
  store_.SetString(K::FIRST_LANCH_TIME_V1_1_3, dateTime);
}
int DataManager::RealPlayCount() const { return GetCount(K::REAL_PLAY_COUNT, 0); }
void DataManager::SetRealPlayCount(int count) { store_.SetInt(K::REAL_PLAY_COUNT, count); }
int DataManager::RealWinCount() const { return GetCount(K::REAL_WIN_COUNT, 0); }
void DataManager::SetRealWinCount(int count) { store_.SetInt(K::REAL_WIN_COUNT, count); }
int DataManager::RealWinCount_FB() const { return GetCount(K::REAL_WIN_COUNT_V1_1_3, 0); }
void DataManager::SetRealWinCount_FB(int count) { store_.SetInt(K::REAL_WIN_COUNT_V1_1_3, count); }
int DataManager::VideoNeedWinCount() const { return store_.GetInt(K::VIDEO_NEED_WIN_COUNT, 4); }
void DataManager::SetVideoNeedWinCount(int count) { store_.SetInt(K::VIDEO_NEED_WIN_COUNT, count); }
int DataManager::NextNeedWinCount() const { return store_.GetInt(K::VIDEO_WIN_NEXT_COUNT, 0); }

void DataManager::SetNextNeedWinCount(int index) {
  // The clamp keeps the stored index usable as a subscript of needWinCount: 3 is stored as 2 and
  // -1 as 0.
  store_.SetInt(K::VIDEO_WIN_NEXT_COUNT, std::clamp(index, 0, static_cast<int>(needWinCount.size()) - 1));
}

void DataManager::UpdateVideoNeedWinCount(bool click) {
  // A stored index outside the steps (written by hand or damaged) counts as the nearest step.
  const int last = static_cast<int>(needWinCount.size()) - 1;
  // From index 0, ignored offers lead to 1, 2 and then 2 again, which needs 3, 4 and 4 wins; a
  // watched video returns to index 0 and 2 wins. Clamping before the + 1 keeps a damaged index at
  // the largest int from overflowing.
  SetNextNeedWinCount(click ? 0 : std::clamp(NextNeedWinCount(), 0, last) + 1);
  // Reads the index back after SetNextNeedWinCount has limited it, because the sum above can be
  // one past the last step.
  SetVideoNeedWinCount(needWinCount[static_cast<size_t>(NextNeedWinCount())]);
}

// --- flags ---

std::string DataManager::LocalADCached() const { return store_.GetString(K::LOCALADCACHED, ""); }
void DataManager::SetLocalADCached(std::string_view counts) { store_.SetString(K::LOCALADCACHED, counts); }

bool DataManager::CanShowFB() const { return GetBool(K::CAN_SHOW_FEEDBACK, true); }
void DataManager::SetCanShowFB(bool can) { SetBool(K::CAN_SHOW_FEEDBACK, can); }
bool DataManager::IsFLClick() const { return GetBool(K::QX_FL_CLICK, false); }
void DataManager::SetIsFLClick(bool clicked) { SetBool(K::QX_FL_CLICK, clicked); }

bool DataManager::ShowLocalITtAD() {
  // A missing key counts as 0, so the first read stores 1 and answers false. Any value other than
  // 0 flips to 0 and answers true, which brings a damaged switch back to 0 or 1.
  const int flipped = store_.GetInt(K::SHOWLOCALITAD, 0) == 0 ? 1 : 0;
  store_.SetInt(K::SHOWLOCALITAD, flipped);
  return flipped == 0;
}

bool DataManager::IsFirstOpenWinPanel() { return ReadOnce(K::IS_FIRST_OPEN_WINPANEL); }
bool DataManager::IsFirstShowDesktopMagic() { return ReadOnce(K::IS_FIRST_SHOW_DESKTOP_MAGIC); }

// --- theme prices ---

int DataManager::GetResPrice(std::string_view key, int i) const {
  // The table price is the default of the read, so a stored value wins over it: background 2 costs
  // 119 until UnLockRes stores 0. Card back 4 has no row and costs 0.
  for (const Price& p : kPrices)
    if (p.kind == key && p.index == i) return store_.GetInt(Key(key, i), p.price);
  return 0;
}

// Only marks the item as paid; the coins are not touched here, so the caller has to lower
// CoinCount itself.
void DataManager::UnLockRes(std::string_view key, int i) { store_.SetInt(Key(key, i), 0); }

// Asks for the key alone, whatever the type of its value, so this can be true while a typed getter
// still answers its default.
bool DataManager::HasKey(std::string_view key) const { return store_.HasKey(key); }
void DataManager::Save() { store_.Flush(); }
