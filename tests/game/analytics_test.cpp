// The two analytics events with their parameters in order, and the desktop's JSON-lines file:
// appended and flushed per event, rotated at 1 MiB, an unwritable file logged once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "data/data_manager.h"
#include "engine/log.h"
#include "engine/pref_store.h"
#include "platform/my_analytics.h"
#include "support/harness.h"

namespace {

struct Sent {
  std::string name;
  AnalyticsParameters parameters;
};

// Keeps the events in the order sent, so that a test can check both which came first and what each
// one held.
class RecordingClient final : public AnalyticsClient {
 public:
  void LogEvent(const std::string& name, const AnalyticsParameters& parameters) override { sent.push_back({name, parameters}); }
  std::vector<Sent> sent;
};

// The store is a member, so it exists before SetUp hands its raw pointer to the shared
// DataManager, and TearDown takes the pointer back before the store is destroyed.
class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override { DataManager::UseStore(store.get()); }
  void TearDown() override { DataManager::UseStore(nullptr); }
  DataManager& data() { return DataManager::Instance(); }
  MyAnalytics Analytics() {
    AnalyticsSources s;
    s.data = &data();
    // Read through this when an event is built, so a test may change landscape at any time before
    // sending. The counts 4 and 11 differ so that a mix-up of the two would show.
    s.landscape = [this] { return landscape; };
    s.undoCount = [] { return 4; };
    s.hintCount = [] { return 11; };
    return MyAnalytics(client, s);
  }
  std::unique_ptr<eng::PrefStore> store = eng::PrefStore::InMemory();
  RecordingClient client;
  bool landscape = false;
};

TEST_F(AnalyticsTest, AWonFourSuitGameSendsTheSettingsThenTheTableWithWinTrue) {
  data().SetGameDifficult(2);
  data().SetSettingSoundControl(false);
  data().SetSettingTapMove(true);
  data().SetSettingCardFront(1);
  data().SetSettingCardBack(3);
  data().SetSettingBG(2);
  landscape = true;
  Analytics().OnWinEvent();
  ASSERT_EQ(client.sent.size(), 2u);
  EXPECT_EQ(client.sent[0].name, "game-state-1");
  // The comparison covers order as well as content. The two settings that this test leaves
  // untouched are read back from the data, so their defaults are not fixed here.
  const AnalyticsParameters settings = {{"mode", "4 Suits"},          {"Sound Control", "False"},
                                        {"Lock Orientation", "False"}, {"Tap Move", "True"},
                                        {"End Animation", data().SettingWinAnimation() ? "True" : "False"},
                                        {"Auto Hints", data().SettingAutoHint() ? "True" : "False"},
                                        {"Left Handed", "False"}};
  EXPECT_EQ(client.sent[0].parameters, settings);
  EXPECT_EQ(client.sent[1].name, "game-state-2");
  const AnalyticsParameters table = {{"land", "True"}, {"cardface", "cardface1"}, {"cardback", "cardback3"},
                                     {"background", "bg2"}, {"win", "True"}, {"undo_cnt", "4"}, {"hint_cnt", "11"}};
  EXPECT_EQ(client.sent[1].parameters, table);
}

TEST_F(AnalyticsTest, ModesCardBacksAndBackgroundsByTheirNumbers) {
  struct Case {
    int difficulty, back, bg;
    std::string mode, cardback, background;
  };
  // Seven card backs (0 to 6) and five backgrounds (0 to 4) are built in, and the next number of
  // each means the player's own picture. Difficulty 5 is outside the known modes and is reported
  // as one suit.
  for (const Case& c : {Case{0, 0, 0, "1 Suit", "cardback0", "bg0"}, Case{1, 7, 5, "2 Suits", "userdefined_backcard", "userdefined-background"},
                        Case{5, 6, 4, "1 Suit", "cardback6", "bg4"}}) {
    data().SetGameDifficult(c.difficulty);
    data().SetSettingCardBack(c.back);
    data().SetSettingBG(c.bg);
    const MyAnalytics a = Analytics();
    EXPECT_EQ(a.GameState1().front().second, c.mode) << c.difficulty;
    const AnalyticsParameters t = a.GameState2(false);
    EXPECT_EQ(t[2].second, c.cardback);
    EXPECT_EQ(t[3].second, c.background);
    EXPECT_EQ(t[4], (std::pair<std::string, std::string>{"win", "False"}));
  }
}

TEST(JsonLinesAnalytics, EachEventIsOneLineInOrderAndTheFileTurnsOverAtOneMebibyte) {
  testing_support::TempDir dir;
  const auto file = dir.path() / "analytics.jsonl";
  // 50 * 365 = 18250 days after the epoch. The twelve leap days from 1972 to 2016 put that twelve
  // days before 1 January 2020, on 20 December 2019.
  const auto at = std::chrono::system_clock::time_point{} + std::chrono::hours(24 * 365 * 50);
  JsonLinesAnalytics client(file, [at] { return at; });
  client.LogEvent("game-state-2", {{"win", "True"}, {"land", "x\"y"}});
  std::ifstream in(file);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  const auto j = nlohmann::json::parse(line);
  EXPECT_EQ(j["name"], "game-state-2");
  EXPECT_EQ(j["time"], "2019-12-20T00:00:00Z");
  // An array of pairs keeps the order of sending; the quote in the value checks the escaping.
  EXPECT_EQ(j["parameters"], nlohmann::json::parse(R"([["win","True"],["land","x\"y"]])"));
  // Checked on the raw text, because the parsed object sorts its keys and no longer shows the
  // written order. Position 1 is right after the opening brace.
  EXPECT_EQ(line.find("\"time\""), 1u) << "time, name, parameters, in that order";
  // Closed before the file is turned over, since some platforms will not move a file that is still
  // open.
  in.close();
  // The padding makes a line of about 1070 bytes, so the loop below needs roughly a thousand
  // events to reach the limit.
  const AnalyticsParameters big = {{"pad", std::string(1000, 'p')}};
  while (!std::filesystem::exists(dir.path() / "analytics.jsonl.1")) client.LogEvent("e", big);
  // Room for one such line but not for two.
  EXPECT_LT(std::filesystem::file_size(file), 2000u) << "a new file was begun";
  EXPECT_GE(std::filesystem::file_size(dir.path() / "analytics.jsonl.1"), JsonLinesAnalytics::kRotateBytes);
  // About 1.28 million bytes, enough to pass the limit again and show that the second turn
  // replaces the older file.
  for (int i = 0; i < 1200; ++i) client.LogEvent("e", big);
  // The allowance of 1100 bytes covers the one line that may carry the file over the limit.
  EXPECT_LE(std::filesystem::file_size(file), JsonLinesAnalytics::kRotateBytes + 1100);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "analytics.jsonl.2")) << "one older file kept";
}

TEST(JsonLinesAnalytics, AnUnwritableFileIsLoggedOnceAndTheGameGoesOn) {
  testing_support::TempDir dir;
  eng::LogCapture log;
  // The parent folder does not exist and is not created, so every one of the five writes fails,
  // yet only the first is reported.
  JsonLinesAnalytics client(dir.path() / "no-such-folder" / "analytics.jsonl");
  for (int i = 0; i < 5; ++i) client.LogEvent("game-state-1", {{"mode", "1 Suit"}});
  EXPECT_EQ(log.Count("analytics: cannot write"), 1u);
}

}  // namespace
