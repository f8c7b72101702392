/*
 * Checks DataManager's accessors against the raw keys of the PrefStore beneath them: a value goes
 * in on one side and is read on the other, so a changed key, default or type rule shows up. The
 * fixture owns a temporary folder, a store opened in it and a DataManager built over that store.
 * Restart rebuilds the last two, so a value seen after it came from disk. Two tables of keys with
 * their getters and setters drive the sweeping tests; the others pin down single rules such as
 * clamping, flags that change when read, prices and the window's place.
 */
#include "data/data_manager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/pref_store.h"
#include "support/harness.h"

namespace {

// A store in a temporary folder that a test can close and reopen, as a restart of the game does.
class DataManagerTest : public ::testing::Test {
 protected:
  // Goes through Restart so that the first open and a later reopen take the same path; the resets
  // do nothing on the still empty pointers.
  DataManagerTest() { Restart(); }

  // References taken from store() or data() before a call dangle after it, which is why the tests
  // fetch them anew each time.
  void Restart() {
    // The DataManager was built over *store_, so it has to go before the store does.
    data_.reset();
    // Closes the old store before the same file is opened again. The assignment below would
    // otherwise run Open first and destroy the old store afterwards, with two connections alive in
    // between.
    store_.reset();
    store_ = eng::PrefStore::Open(dir_.path() / "prefs.db");
    data_ = std::make_unique<DataManager>(*store_);
  }

  eng::PrefStore& store() { return *store_; }
  DataManager& data() { return *data_; }

 private:
  // Members are destroyed in reverse order, so declaring the folder first keeps it in place until
  // the store in it is closed.
  testing_support::TempDir dir_;
  std::unique_ptr<eng::PrefStore> store_;
  std::unique_ptr<DataManager> data_;
};

// One stored int or bool key, spelled here independently of the façade. Booleans are read and
// written as 0 and 1; a property without a setter has no `set`.
struct IntKey {
  const char* key;
  // What the getter returns while the key is absent or holds a value of another type.
  int fallback;
  // Limits what the tests write: a boolean gets 1 - fallback, the opposite of its default, while
  // an int may get other numbers.
  bool isBool;
  std::function<int(DataManager&)> get;
  // Check it before calling, because an empty std::function throws std::bad_function_call.
  std::function<void(DataManager&, int)> set;
};

// The lambdas take the DataManager as an argument and capture nothing, so one table stays usable
// across Restart, which replaces the object. Boolean getters fit the int signature because true
// converts to 1 and false to 0.
std::vector<IntKey> IntKeys() {
  using D = DataManager;
  return {
      {"SETTING_SOUND_CONTROL", 1, true, [](D& d) { return d.SettingSoundControl(); },
       [](D& d, int v) { d.SetSettingSoundControl(v); }},
      {"SETTING_LOCK_ORIENTATION", 0, true, [](D& d) { return d.SettingLockOrientation(); },
       [](D& d, int v) { d.SetSettingLockOrientation(v); }},
      {"SETTING_ORIENTATION", 1, false, [](D& d) { return d.SettingOrientation(); },
       [](D& d, int v) { d.SetSettingOrientation(v); }},
      {"SETTING_TAP_MOVE", 1, true, [](D& d) { return d.SettingTapMove(); },
       [](D& d, int v) { d.SetSettingTapMove(v); }},
      {"SETTING_WINANIMATION", 1, true, [](D& d) { return d.SettingWinAnimation(); },
       [](D& d, int v) { d.SetSettingWinAnimation(v); }},
      {"SETTING_AUTOHINTS", 1, true, [](D& d) { return d.SettingAutoHint(); },
       [](D& d, int v) { d.SetSettingAutoHint(v); }},
      {"SETTING_LEFTHANDMODE", 0, true, [](D& d) { return d.SettingLeftHandMode(); },
       [](D& d, int v) { d.SetSettingLeftHandMode(v); }},
      {"SETTING_DIFFICULTY", 0, false, [](D& d) { return d.SettingDifficulty(); },
       [](D& d, int v) { d.SetSettingDifficulty(v); }},
      {"SETTING_CARDS_FRONT", 0, false, [](D& d) { return d.SettingCardFront(); },
       [](D& d, int v) { d.SetSettingCardFront(v); }},
      {"SETTING_CARDS_BACK", 0, false, [](D& d) { return d.SettingCardBack(); },
       [](D& d, int v) { d.SetSettingCardBack(v); }},
      {"SETTING_BG", 0, false, [](D& d) { return d.SettingBG(); }, [](D& d, int v) { d.SetSettingBG(v); }},
      {"COIN_COUNT", 0, false, [](D& d) { return d.CoinCount(); }, [](D& d, int v) { d.SetCoinCount(v); }},
      {"MAGIC_COUNT", 5, false, [](D& d) { return d.MagicCount(); }, [](D& d, int v) { d.SetMagicCount(v); }},
      {"USED_MAGIC_COUNT", 0, false, [](D& d) { return d.UsedMagicCount(); },
       [](D& d, int v) { d.SetUsedMagicCount(v); }},
      {"USED_MAGIC_COUNT4DESKTOP", 0, false, [](D& d) { return d.UsedMagicCount4Desktop(); },
       [](D& d, int v) { d.SetUsedMagicCount4Desktop(v); }},
      {"DESKTOP_MAGIC_SHOW_COUNT", 99, false, [](D& d) { return d.DMMSC(); }, [](D& d, int v) { d.SetDMMSC(v); }},
      {"DIEPANEL_SHOW_COUNT_NOT_CLICK_MAGIC", 99, false, [](D& d) { return d.DSCBCM(); },
       [](D& d, int v) { d.SetDSCBCM(v); }},
      {"HAVE_DATA", 0, true, [](D& d) { return d.HaveData(); }, nullptr},
      {"CURRENT_STEPS", 0, false, [](D& d) { return d.GameCurrentSteps(); }, nullptr},
      {"CURRENT_MOVES", 0, false, [](D& d) { return d.GameCurrentMove(); }, nullptr},
      {"CURRENT_SCORE", 500, false, [](D& d) { return d.GameCurrentScore(); }, nullptr},
      {"UNDO_COUNT", 0, false, [](D& d) { return d.UndoCount(); }, nullptr},
      {"HINT_COUNT", 0, false, [](D& d) { return d.HintCount(); }, nullptr},
      {"IS_UNDO", 0, true, [](D& d) { return d.IsUndo(); }, [](D& d, int v) { d.SetIsUndo(v); }},
      {"GAMEDATA_DIFFICULT", 0, false, [](D& d) { return d.GameDifficult(); },
       [](D& d, int v) { d.SetGameDifficult(v); }},
      {"LAUNCH_COUNT", 0, false, [](D& d) { return d.LaunchCount(); }, [](D& d, int v) { d.SetLaunchCount(v); }},
      {"LAUNCH_COUNT_V1_1_3", 0, false, [](D& d) { return d.LaunchCount_FB(); },
       [](D& d, int v) { d.SetLaunchCount_FB(v); }},
      {"REAL_PLAY_COUNT", 0, false, [](D& d) { return d.RealPlayCount(); },
       [](D& d, int v) { d.SetRealPlayCount(v); }},
      {"REAL_WIN_COUNT", 0, false, [](D& d) { return d.RealWinCount(); }, [](D& d, int v) { d.SetRealWinCount(v); }},
      {"REAL_WIN_COUNT_V1_1_3", 0, false, [](D& d) { return d.RealWinCount_FB(); },
       [](D& d, int v) { d.SetRealWinCount_FB(v); }},
      {"VIDEO_NEED_WIN_COUNT", 4, false, [](D& d) { return d.VideoNeedWinCount(); },
       [](D& d, int v) { d.SetVideoNeedWinCount(v); }},
      {"VIDEO_WIN_NEXT_COUNT", 0, false, [](D& d) { return d.NextNeedWinCount(); },
       [](D& d, int v) { d.SetNextNeedWinCount(v); }},
      {"CAN_SHOW_FEEDBACK", 1, true, [](D& d) { return d.CanShowFB(); }, [](D& d, int v) { d.SetCanShowFB(v); }},
      {"QX_FL_CLICK", 0, true, [](D& d) { return d.IsFLClick(); }, [](D& d, int v) { d.SetIsFLClick(v); }},
  };
}

// Has no fallback field: these keys share one default, which the tests compare with directly.
struct StringKey {
  const char* key;
  std::function<std::string(DataManager&)> get;
  std::function<void(DataManager&, const std::string&)> set;
};

// UNDO_INFO can only be read here; SaveGame writes it together with the rest of a game.
std::vector<StringKey> StringKeys() {
  using D = DataManager;
  return {
      {"FIRST_LANCH_TIME", [](D& d) { return d.FirstInTime(); },
       [](D& d, const std::string& v) { d.SetFirstInTime(v); }},
      {"FIRST_LANCH_TIME_V1_1_3", [](D& d) { return d.FirstInTime_FB(); },
       [](D& d, const std::string& v) { d.SetFirstInTime_FB(v); }},
      {"UNDO_INFO", [](D& d) { return d.UndoInfoStr(); }, nullptr},
  };
}

// Takes each key through four states in turn: absent, int, text, float. Each write replaces both
// the value and the type left by the one before.
TEST_F(DataManagerTest, EveryIntKeyReadsItsDefaultItsStoredValueAndTheDefaultForAnotherType) {
  for (const IntKey& k : IntKeys()) {
    SCOPED_TRACE(k.key);
    EXPECT_EQ(k.get(data()), k.fallback) << "fresh install";
    // Differs from the default, so a getter that ignored the store would fail: MAGIC_COUNT with
    // default 5 gets 22, and a boolean with default 1 gets 0.
    const int other = k.isBool ? 1 - k.fallback : k.fallback + 17;
    store().SetInt(k.key, other);
    EXPECT_EQ(k.get(data()), other) << "stored under the key";
    // The text looks like a number on purpose. A getter that converted it would return 1 where the
    // default is, say, 0, 5 or 99.
    store().SetString(k.key, "1");
    EXPECT_EQ(k.get(data()), k.fallback) << "a text under an int key";
    store().SetFloat(k.key, 1.0f);
    EXPECT_EQ(k.get(data()), k.fallback) << "a float under an int key";
  }
}

// The writes are finished before the first check, so a setter that wrote to another key would
// leave its own key absent and be caught.
TEST_F(DataManagerTest, SettersWriteTheirKeyAndSurviveARestart) {
  const std::vector<IntKey> keys = IntKeys();
  // The 2 is no int key's default and passes the clamping setters unchanged: VIDEO_WIN_NEXT_COUNT
  // is capped at 2, and the two used-magic counts are only raised to 0.
  for (const IntKey& k : keys)
    if (k.set) k.set(data(), k.isBool ? 1 - k.fallback : 2);
  for (const StringKey& k : StringKeys())
    if (k.set) k.set(data(), "2026 12 17 9 5 3");
  Restart();
  for (const IntKey& k : keys) {
    if (!k.set) continue;
    SCOPED_TRACE(k.key);
    // The raw read checks the key's name, the getter below it the way back. No setter here writes
    // -1, so that result means the key holds no int.
    EXPECT_EQ(store().GetInt(k.key, -1), k.isBool ? 1 - k.fallback : 2);
    EXPECT_EQ(k.get(data()), k.isBool ? 1 - k.fallback : 2);
  }
  for (const StringKey& k : StringKeys()) {
    if (!k.set) continue;
    SCOPED_TRACE(k.key);
    EXPECT_EQ(store().GetString(k.key), "2026 12 17 9 5 3");
  }
}

TEST_F(DataManagerTest, StringKeysReadEmptyByDefaultAndTheDefaultForAnotherType) {
  for (const StringKey& k : StringKeys()) {
    SCOPED_TRACE(k.key);
    EXPECT_EQ(k.get(data()), "");
    // The line feed has to come back unchanged, since UNDO_INFO keeps one record per line in a
    // single value.
    store().SetString(k.key, "a\nb");
    EXPECT_EQ(k.get(data()), "a\nb");
    store().SetInt(k.key, 3);
    EXPECT_EQ(k.get(data()), "");
  }
  // The float property is in neither table, so its three states are checked by hand. The type rule
  // holds here too: an int 95 reads as 0, not as 95.0.
  EXPECT_EQ(data().GameCurrentTime(), 0.0f);
  store().SetFloat("CURRENT_TIME", 95.8f);
  EXPECT_EQ(data().GameCurrentTime(), 95.8f);
  store().SetInt("CURRENT_TIME", 95);
  EXPECT_EQ(data().GameCurrentTime(), 0.0f);
}

// A plain nonzero test would take 2 and -1 for true. For keys with default 1 this also shows that
// an odd number reads as false and does not bring back the default.
TEST_F(DataManagerTest, BooleansAreTrueOnlyForAStoredOne) {
  for (const IntKey& k : IntKeys()) {
    if (!k.isBool) continue;
    SCOPED_TRACE(k.key);
    for (int stored : {2, -1, 0}) {
      store().SetInt(k.key, stored);
      EXPECT_EQ(k.get(data()), 0) << stored;
    }
  }
}

TEST_F(DataManagerTest, ClampedSetters) {
  struct Case {
    const char* key;
    std::function<void(DataManager&, int)> set;
    int written, stored;
  };
  // Pairs values outside a setter's range with one inside it: 7 is cut to 2 and -2 raised to 0 for
  // VIDEO_WIN_NEXT_COUNT, while 1 passes through.
  const Case cases[] = {
      {"USED_MAGIC_COUNT", [](DataManager& d, int v) { d.SetUsedMagicCount(v); }, -3, 0},
      {"USED_MAGIC_COUNT", [](DataManager& d, int v) { d.SetUsedMagicCount(v); }, 4, 4},
      {"USED_MAGIC_COUNT4DESKTOP", [](DataManager& d, int v) { d.SetUsedMagicCount4Desktop(v); }, -1, 0},
      {"USED_MAGIC_COUNT4DESKTOP", [](DataManager& d, int v) { d.SetUsedMagicCount4Desktop(v); }, 3, 3},
      {"VIDEO_WIN_NEXT_COUNT", [](DataManager& d, int v) { d.SetNextNeedWinCount(v); }, 7, 2},
      {"VIDEO_WIN_NEXT_COUNT", [](DataManager& d, int v) { d.SetNextNeedWinCount(v); }, 1, 1},
      {"VIDEO_WIN_NEXT_COUNT", [](DataManager& d, int v) { d.SetNextNeedWinCount(v); }, -2, 0},
  };
  for (const Case& c : cases) {
    c.set(data(), c.written);
    // Reads the store and not the getter, which shows that the limit is applied when writing. The
    // -99 appears nowhere in the table, so a key never written cannot match.
    EXPECT_EQ(store().GetInt(c.key, -99), c.stored) << c.key << " written as " << c.written;
  }
}

// Reading these flags is also a write: the first read answers true and stores 0, so callers must
// not read one just to look at it.
TEST_F(DataManagerTest, ReadOnceFlagsAnswerTrueOnceAcrossRestarts) {
  using Read = std::function<bool(DataManager&)>;
  const std::pair<const char*, Read> flags[] = {
      {"IS_FIRST_OPEN_WINPANEL", [](DataManager& d) { return d.IsFirstOpenWinPanel(); }},
      {"IS_FIRST_SHOW_DESKTOP_MAGIC", [](DataManager& d) { return d.IsFirstShowDesktopMagic(); }},
  };
  for (const auto& [key, read] : flags) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(read(data()));
    Restart();
    EXPECT_FALSE(read(data()));
    EXPECT_FALSE(read(data()));
    // The 5 answers false and is still replaced by 0, as the raw read at the end shows.
    store().SetInt(key, 5);
    EXPECT_FALSE(read(data())) << "only a stored 1 counts";
    EXPECT_EQ(store().GetInt(key, -1), 0);
  }
}

// The answers are those of a flag that is read and then flipped. An absent flag counts as 0, so
// the calls answer false, true, false and leave 1 behind. The first call after the restart must
// therefore be true; a flag kept only in memory would start again at false.
TEST_F(DataManagerTest, ShowLocalAdAlternatesAcrossRestarts) {
  EXPECT_FALSE(data().ShowLocalITtAD());
  EXPECT_TRUE(data().ShowLocalITtAD());
  EXPECT_FALSE(data().ShowLocalITtAD());
  Restart();
  EXPECT_TRUE(data().ShowLocalITtAD());
  EXPECT_FALSE(data().ShowLocalITtAD());
  store().SetInt("SHOWLOCALITAD", 7);
  EXPECT_TRUE(data().ShowLocalITtAD()) << "anything but 0 flips to 0";
}

// The steps build on each other, so their order matters. A call with false moves the index up by
// one until it stops at 2, and one with true sends it back to 0. The needed wins for index 0, 1
// and 2 are 2, 3 and 4.
TEST_F(DataManagerTest, VideoNeedWinCountSteps) {
  struct Step {
    bool click;
    int next, need;
  };
  const Step steps[] = {{false, 1, 3}, {false, 2, 4}, {false, 2, 4}, {true, 0, 2}, {false, 1, 3}};
  for (const Step& s : steps) {
    data().UpdateVideoNeedWinCount(s.click);
    EXPECT_EQ(store().GetInt("VIDEO_WIN_NEXT_COUNT", -1), s.next);
    EXPECT_EQ(store().GetInt("VIDEO_NEED_WIN_COUNT", -1), s.need);
  }
  // The stored index is brought into range before it is moved. The 9 becomes 2 and stays there,
  // which needs 4 wins; the -4 becomes 0 and then steps to 1, which needs 3. Stepping first would
  // turn -4 into -3, then 0, and give 2.
  for (const auto& [stored, need] : {std::pair{9, 4}, std::pair{-4, 3}}) {
    store().SetInt("VIDEO_WIN_NEXT_COUNT", stored);
    data().UpdateVideoNeedWinCount(false);
    EXPECT_EQ(data().VideoNeedWinCount(), need) << "stored index " << stored;
  }
}

TEST_F(DataManagerTest, LockingTheOrientationFirstStoresTheScreensOrientation) {
  data().SetSettingLockOrientation(true);
  EXPECT_EQ(data().SettingOrientation(), 1) << "no screen known: the stored orientation stays";
  // The 3 differs from the default 1, so the copy made by the later lock is visible. The unlock in
  // between shows that having a source is not enough to store anything.
  data().SetScreenOrientationSource([] { return 3; });
  data().SetSettingLockOrientation(false);
  EXPECT_EQ(data().SettingOrientation(), 1) << "unlocking stores nothing";
  data().SetSettingLockOrientation(true);
  EXPECT_EQ(data().SettingOrientation(), 3);
  EXPECT_TRUE(data().SettingLockOrientation());
}

// With no price keys stored, these are the built-in prices, and 0 means there is nothing to pay.
// An index of -1 and a kind in lower case also give 0, so callers cannot tell an unknown item from
// a free one.
TEST_F(DataManagerTest, ThemePricesOnAFreshInstall) {
  struct Case {
    const char* kind;
    int index, price;
  };
  const Case cases[] = {
      {"LOCK_BG", 0, 0},       {"LOCK_BG", 1, 239},       {"LOCK_BG", 2, 119},       {"LOCK_BG", 3, 299},
      {"LOCK_BG", 4, 0},       {"LOCK_BG", 5, 0},         {"LOCK_CARDFACE", 0, 0},   {"LOCK_CARDFACE", 1, 299},
      {"LOCK_CARDBACK", 0, 0}, {"LOCK_CARDBACK", 1, 239}, {"LOCK_CARDBACK", 2, 239}, {"LOCK_CARDBACK", 3, 119},
      {"LOCK_CARDBACK", 4, 0}, {"LOCK_CARDBACK", 5, 239}, {"LOCK_CARDBACK", 6, 119}, {"LOCK_CARDBACK", 7, 0},
      {"LOCK_CARDBACK", -1, 0}, {"", 1, 0},             {"SETTING_BG", 1, 0},      {"lock_bg", 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(data().GetResPrice(c.kind, c.index), c.price) << c.kind << c.index;
}

TEST_F(DataManagerTest, PricesReadOnlyTheKeysOfLockableItems) {
  // The key is the kind followed by the index. Card back 4 is free from the start, so the 50
  // stored for it is ignored; card back 3 normally costs 119, and there the stored 50 wins.
  store().SetInt("LOCK_CARDBACK4", 50);
  store().SetInt("LOCK_CARDBACK3", 50);
  EXPECT_EQ(data().GetResPrice("LOCK_CARDBACK", 4), 0);
  EXPECT_EQ(data().GetResPrice("LOCK_CARDBACK", 3), 50);
  // Converted to a number, this text would make the item free; it falls back to 239 instead.
  store().SetString("LOCK_BG1", "0");
  EXPECT_EQ(data().GetResPrice("LOCK_BG", 1), 239) << "a text reads as the price";
}

// Unlocking stores 0 under the key that GetResPrice reads, so LOCK_BG2 drops from 119 to 0 while
// its neighbour LOCK_BG1 keeps its 239.
TEST_F(DataManagerTest, UnlockingIsForGood) {
  data().UnLockRes("LOCK_CARDBACK", 3);
  data().UnLockRes("LOCK_BG", 2);
  Restart();
  EXPECT_EQ(data().GetResPrice("LOCK_CARDBACK", 3), 0);
  EXPECT_EQ(data().GetResPrice("LOCK_BG", 2), 0);
  EXPECT_EQ(data().GetResPrice("LOCK_BG", 1), 239);
  EXPECT_EQ(store().GetInt("LOCK_BG2", -1), 0);
}

// Works without the fixture because the instance is static and outlives a single test.
TEST(DataManagerInstance, IsBuiltOnFirstUseOverTheStoreItWasHanded) {
  testing_support::TempDir dir;
  auto first = eng::PrefStore::Open(dir.path() / "a.db");
  auto second = eng::PrefStore::Open(dir.path() / "b.db");
  DataManager::UseStore(first.get());
  DataManager::Instance().SetCoinCount(12);
  EXPECT_EQ(&DataManager::Instance(), &DataManager::Instance());
  // Switching stores must not carry values over: the 12 coins stay in the first store, and the
  // second reads as new.
  DataManager::UseStore(second.get());
  EXPECT_EQ(DataManager::Instance().CoinCount(), 0);
  DataManager::Instance().SetCoinCount(30);
  // Both stores end with this test but the instance does not, so it is handed null before they are
  // destroyed.
  DataManager::UseStore(nullptr);
  EXPECT_EQ(first->GetInt("COIN_COUNT"), 12);
  EXPECT_EQ(second->GetInt("COIN_COUNT"), 30);
}

}  // namespace

namespace {

// The window's place survives a restart; a stored size no window can have reads as none.
TEST_F(DataManagerTest, TheWindowPlaceSurvivesARestartAndADamagedSizeReadsAsNone) {
  EXPECT_FALSE(data().SettingWindow().has_value()) << "nothing before the first window was put away";
  // The numbers all differ, so two swapped fields would show in the comparison, and the negative
  // one has to survive as well.
  const DataManager::WindowPlace place{-40, 1200, 830, 610, true};
  data().SetSettingWindow(place);
  Restart();
  ASSERT_TRUE(data().SettingWindow().has_value());
  EXPECT_EQ(*data().SettingWindow(), place);

  struct Damage {
    int width, height;
  };
  // Each pair has one bad side and one plausible side, so either alone must be enough to refuse
  // the size. The rest of the place saved above is still stored, which leaves the size as the
  // reason.
  for (const Damage d : {Damage{0, 600}, Damage{800, -1}, Damage{20000, 600}, Damage{800, 16385}}) {
    store().SetInt("WINDOW_WIDTH", d.width);
    store().SetInt("WINDOW_HEIGHT", d.height);
    EXPECT_FALSE(data().SettingWindow().has_value()) << d.width << "x" << d.height;
  }
  store().SetString("WINDOW_WIDTH", "wide");
  EXPECT_FALSE(data().SettingWindow().has_value()) << "a size of another type";
}

}  // namespace
