/*
 * Checks which language file gets read, when, and what text comes back. A locale set by the test
 * goes through the detector, which picks a language and has the manager load it; the fake files
 * record the path of each read, and listeners count the announcements. InitLoadLanguange plays the
 * start-up load and CheakLanguangeChange the return from a pause. The manager also registers
 * itself as a global instance, so how many managers are alive at once matters to the tests that
 * ask for it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"
#include "language_fixture.h"
#include "platform/system_locale.h"
#include "text/language_linser_system.h"
#include "text/language_manager.h"

using L = MySystemLanguage;
using language_testing::FakeLanguageFiles;
using language_testing::PathOf;
using Reads = std::vector<std::string>;

namespace {

// A manager over two in-memory languages, a locale the test sets, and the detector.
class LanguageManagerTest : public ::testing::Test {
 protected:
  // The manager is built before this body runs, while the files are still empty. That works
  // because building it loads nothing and the reader looks a path up only when called.
  LanguageManagerTest() { language_testing::PutTwoLanguages(files); }
  // Changes only what the detector will find next; no table moves until the test calls the
  // detector.
  void UseLocale(LocaleCodes codes) { locale.Set(std::move(codes)); }
  // Counts the listener calls.
  void Listen() {
    manager.AddOnLanguageChange([this] { ++notified; });
  }

  FakeLanguageFiles files;
  // Must stay below files: the reader captures the address of files, and members are destroyed in
  // reverse order, so the manager goes first.
  LanguageManager manager{language_testing::TwoLanguages(), files.Reader()};
  // Simplified Chinese rather than the default English, so a load that followed the locale can be
  // told from one that fell back.
  FixedLocale locale{{"zh", "CN"}};
  LanguageLinser_System detector{manager, locale};
  // Stays 0 until a test calls Listen, so announcements made before that are not counted.
  int notified = 0;
};

}  // namespace

TEST_F(LanguageManagerTest, TheInstanceIsTheFirstManagerUntilItGoes) {
  EXPECT_EQ(LanguageManager::Instance(), &manager);
  {
    // A second manager neither takes over the instance while it lives nor clears it when its scope
    // ends.
    LanguageManager second(language_testing::TwoLanguages(), files.Reader());
    EXPECT_EQ(LanguageManager::Instance(), &manager);
  }
  EXPECT_EQ(LanguageManager::Instance(), &manager);
  // CurrentLanguage names the default before any load, so only HaveData tells whether a table is
  // there.
  EXPECT_EQ(manager.CurrentLanguage(), L::English);
  EXPECT_FALSE(manager.HaveData());
}

// A plain TEST, because the fixture's own manager would still be alive and be the instance.
TEST(LanguageManagerInstance, IsClearedWithItsManager) {
  FakeLanguageFiles files;
  { LanguageManager manager(language_testing::TwoLanguages(), files.Reader()); }
  EXPECT_EQ(LanguageManager::Instance(), nullptr);
}

// The loading scene and then the game's start-up state each load once, even when the second
// finds the language unchanged.
TEST_F(LanguageManagerTest, EveryStartUpLoadReadsExactlyOneFile) {
  struct Case {
    LocaleCodes locale;
    L language;
  };
  for (const Case& c : {Case{{"zh", "CN"}, L::ChineseSimplified}, Case{{"en", "US"}, L::English}}) {
    FakeLanguageFiles fresh;
    language_testing::PutTwoLanguages(fresh);
    LanguageManager lm(language_testing::TwoLanguages(), fresh.Reader());
    const FixedLocale device(c.locale);
    int calls = 0;
    lm.AddOnLanguageChange([&] { ++calls; });
    LanguageLinser_System(lm, device).InitLoadLanguange();
    EXPECT_EQ(fresh.reads, Reads{PathOf(c.language)});
    // A second detector over the same manager stands for the second stage. The language is
    // unchanged, yet the file is read again and the listener called again, which gives two reads
    // and two calls.
    LanguageLinser_System(lm, device).InitLoadLanguange();
    EXPECT_EQ(fresh.reads, (Reads{PathOf(c.language), PathOf(c.language)}));
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(lm.HaveData());
    EXPECT_EQ(lm.LoadedLanguage(), c.language);
  }
}

TEST_F(LanguageManagerTest, ResumeReadsOnlyWhenTheDeviceLanguageMapsElsewhere) {
  struct Case {
    const char* label;
    LocaleCodes afterPause;
    Reads reads;
    int notified;
    std::string hello;
  };
  // Each case starts from a zh/CN table. zh/SG maps to the same table, so there is no read and no
  // call. fi/FI and empty codes match neither language of the setup and end at the default,
  // English, at the cost of one read and one call.
  const std::vector<Case> cases = {
      {"unchanged", {"zh", "CN"}, {}, 0, "你好"},
      {"another country, same table", {"zh", "SG"}, {}, 0, "你好"},
      {"to English", {"en", "GB"}, {PathOf(L::English)}, 1, "Hello"},
      {"to a language not shipped", {"fi", "FI"}, {PathOf(L::English)}, 1, "Hello"},
      {"to no language", {}, {PathOf(L::English)}, 1, "Hello"},
  };
  for (const Case& c : cases) {
    FakeLanguageFiles fresh;
    language_testing::PutTwoLanguages(fresh);
    LanguageManager lm(language_testing::TwoLanguages(), fresh.Reader());
    FixedLocale device({"zh", "CN"});
    LanguageLinser_System listener(lm, device);
    listener.InitLoadLanguange();
    int calls = 0;
    // Registered after the start-up load, and the reads are cleared next, so both records hold the
    // resume alone.
    lm.AddOnLanguageChange([&] { ++calls; });
    fresh.reads.clear();
    device.Set(c.afterPause);
    listener.CheakLanguangeChange();
    EXPECT_EQ(fresh.reads, c.reads) << c.label;
    EXPECT_EQ(calls, c.notified) << c.label;
    EXPECT_EQ(lm.GetString("你好"), c.hello) << c.label;
  }
}

TEST_F(LanguageManagerTest, AMissingKeyIsLoggedOnEveryCallAndReadsEmpty) {
  detector.InitLoadLanguange();
  eng::LogCapture log;
  EXPECT_EQ(manager.GetString("不存在"), "");
  EXPECT_EQ(manager.GetString("不存在"), "");
  EXPECT_EQ(log.Count("LanguaeManager:not find key 不存在"), 2u);
  EXPECT_EQ(manager.GetString("你好"), "你好");
  // Two lines in total: the two misses logged one each and the key that was found logged nothing.
  EXPECT_EQ(log.lines().size(), 2u);
}

TEST_F(LanguageManagerTest, KeysAskedBeforeAnyTableAreMissing) {
  eng::LogCapture log;
  EXPECT_EQ(manager.GetString("你好"), "");
  EXPECT_TRUE(log.Contains("LanguaeManager:not find key 你好"));
}

TEST_F(LanguageManagerTest, IdsStandForTheKeysOfTheTemplate) {
  UseLocale({"en", "US"});
  detector.InitLoadLanguange();
  EXPECT_EQ(manager.GetString(0), "Hello");
  EXPECT_EQ(manager.GetString(1), "Goodbye");
  eng::LogCapture log;
  // The template holds two keys, so only ids 0 and 1 are valid; -1 and 2 test both edges. Each bad
  // id logs once and reads empty.
  for (int id : {-1, 2, 70}) EXPECT_EQ(manager.GetString(id), "") << id;
  EXPECT_EQ(log.Count("LanguaeManager:no key for text id"), 3u);
}

TEST_F(LanguageManagerTest, ListenersRunInRegistrationOrderAndGoneOwnersAreSkipped) {
  std::vector<std::string> calls;
  manager.AddOnLanguageChange([&] { calls.push_back("first"); });
  auto owner = std::make_unique<eng::Trackable>();
  manager.AddOnLanguageChange(eng::Handle<eng::Trackable>(owner.get()), [&] { calls.push_back("owned"); });
  // In the first round this is the third entry, so the size is 3 and "late" is registered, but not
  // called until the next round. In the second round "owned" is skipped and the size here is 2, so
  // "late" is not registered twice.
  manager.AddOnLanguageChange([&] {
    calls.push_back("third");
    // A listener that registers another while the table is announced.
    if (calls.size() == 3) manager.AddOnLanguageChange([&] { calls.push_back("late"); });
  });
  detector.InitLoadLanguange();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "owned", "third"}));
  calls.clear();
  // Destroying the owner empties the handle, and with it the listener is passed over without being
  // unregistered by hand.
  owner.reset();
  UseLocale({"en", "US"});
  detector.CheakLanguangeChange();
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "third", "late"}));
}

TEST_F(LanguageManagerTest, HaveDataDoRunsOnceWhenATableIsThere) {
  std::vector<std::string> calls;
  manager.HaveDataDo([&](LanguageManager& lm) { calls.push_back("early:" + lm.GetString("你好")); });
  EXPECT_TRUE(calls.empty());
  detector.InitLoadLanguange();
  EXPECT_EQ(calls, std::vector<std::string>{"early:你好"});
  // With a table present the call runs at once, on the Chinese text. The change to English then
  // repeats neither callback.
  manager.HaveDataDo([&](LanguageManager& lm) { calls.push_back("late:" + lm.GetString("你好")); });
  UseLocale({"en", "US"});
  detector.CheakLanguangeChange();
  EXPECT_EQ(calls, (std::vector<std::string>{"early:你好", "late:你好"}));
}

TEST_F(LanguageManagerTest, AnUnreadableFileKeepsThePreviousTable) {
  UseLocale({"en", "US"});
  detector.InitLoadLanguange();
  // Listening starts after the good load, so notified must stay 0 through the failed change.
  Listen();
  files.Remove(L::ChineseSimplified);
  eng::LogCapture log;
  UseLocale({"zh", "CN"});
  detector.CheakLanguangeChange();
  EXPECT_TRUE(log.Contains("/Language/ChineseSimplified.json"));
  EXPECT_EQ(notified, 0);
  EXPECT_EQ(manager.GetString("你好"), "Hello");
  EXPECT_EQ(manager.LoadedLanguage(), L::English);
}

// Start-up waits for a table, so a first load that fails takes the default language's file.
TEST_F(LanguageManagerTest, AFailedFirstLoadFallsBackToTheDefaultLanguage) {
  files.PutRaw(L::ChineseSimplified, "{\"key\":\"你好\",\"value\":\"你好\"}\n");  // no byte-order mark
  eng::LogCapture log;
  detector.InitLoadLanguange();
  EXPECT_EQ(files.reads, (Reads{PathOf(L::ChineseSimplified), PathOf(L::English)}));
  EXPECT_TRUE(manager.HaveData());
  EXPECT_EQ(manager.CurrentLanguage(), L::English);
  EXPECT_EQ(manager.GetString("你好"), "Hello");
  EXPECT_TRUE(log.Contains("/Language/ChineseSimplified.json line 1"));
}

TEST_F(LanguageManagerTest, WithoutAnyReadableFileNothingIsLoadedAndNothingBreaks) {
  files.Remove(L::ChineseSimplified);
  files.Remove(L::English);
  Listen();
  eng::LogCapture log;
  detector.InitLoadLanguange();
  EXPECT_FALSE(manager.HaveData());
  EXPECT_EQ(notified, 0);
  EXPECT_EQ(manager.GetString("你好"), "");
  EXPECT_TRUE(log.Contains("/Language/English.json"));
}

// A file lacking a key shows the default language's text for it, logged with the key and the
// file; the default file is read once, only when a key is first missing.
TEST_F(LanguageManagerTest, AKeyTheFileLacksComesFromTheDefaultLanguage) {
  // Put replaces the whole file, so 再见 is now absent from the Chinese table and present only in
  // English.
  files.Put(L::ChineseSimplified, {{"你好", "你好"}});
  detector.InitLoadLanguange();
  ASSERT_EQ(manager.LoadedLanguage(), L::ChineseSimplified);
  EXPECT_EQ(files.reads, Reads{PathOf(L::ChineseSimplified)});
  eng::LogCapture log;
  EXPECT_EQ(manager.GetString("你好"), "你好");
  EXPECT_EQ(manager.GetString("再见"), "Goodbye");
  EXPECT_EQ(manager.GetString("再见"), "Goodbye");
  EXPECT_EQ(log.Count("LanguaeManager:not find key 再见 in /Language/ChineseSimplified.json"), 2u);
  EXPECT_EQ(manager.GetString("不存在"), "");
  // Skips the start-up read. Three misses, 再见 twice and 不存在 once, cost a single read of the
  // English file.
  EXPECT_EQ((Reads{files.reads.begin() + 1, files.reads.end()}), Reads{PathOf(L::English)});
}
