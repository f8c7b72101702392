/*
 * Checks how a VersionController keeps the line-separated version history under VERSION_ALL and
 * decides whether stored data needs converting. Run compares the history with the controller's own
 * version, calls UpdateData when they differ, and leaves the updated history in the store.
 * RecordingVersion stands in at any version number and notes those calls, while other tests go
 * through Version_1 and OpenPrefStore.
 */
#include "data/version_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/data_dir.h"
#include "engine/log.h"
#include "engine/pref_store.h"
#include "support/harness.h"

namespace {

// A controller of any version that records the conversions it was asked for.
class RecordingVersion final : public VersionController {
 public:
  RecordingVersion(eng::PrefStore& store, int version) : VersionController(store), version_(version) {}
  int CurrentVersion() const override { return version_; }
  void UpdateData(int version) override { updates.push_back(version); }
  std::vector<int> updates;

 private:
  int version_;
};

struct Case {
  const char* name;
  std::optional<std::string> stored;  // nullopt: no history stored
  int version;
  std::vector<int> updates;
  std::string history;
  bool logged = false;
};

TEST(VersionController, Histories) {
  // UpdateData receives the last readable entry, not the highest: a stored "2" run at version 1
  // converts from 2 and appends 1. Unreadable entries are dropped from the history and logged.
  const Case cases[] = {
      {"a fresh install", std::nullopt, 1, {}, "1"},
      {"the same version again", "1", 1, {}, "1"},
      {"an upgrade", "1", 2, {1}, "1\n2"},
      {"a second upgrade", "1\n2", 3, {2}, "1\n2\n3"},
      {"a history already at this version", "1\n2", 2, {}, "1\n2"},
      {"an older release after a newer one", "2", 1, {2}, "2\n1"},
      {"an unreadable entry", "1\nx", 2, {1}, "1\n2", true},
      {"nothing readable", "x", 1, {}, "1", true},
      {"an empty history", "", 1, {}, "1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir dir;
    auto store = eng::PrefStore::Open(dir.path() / "prefs.db");
    // An absent key is a fresh install and logs nothing, whereas a stored empty string counts as
    // unreadable history and is logged.
    if (c.stored) store->SetString("VERSION_ALL", *c.stored);
    eng::LogCapture log;
    RecordingVersion controller(*store, c.version);
    controller.Run();
    EXPECT_EQ(controller.updates, c.updates);
    EXPECT_EQ(store->GetString("VERSION_ALL"), c.history);
    EXPECT_EQ(log.Contains("version history"), c.logged);
  }
}

TEST(VersionController, ConvertsOncePerUpgradeAcrossRestarts) {
  testing_support::TempDir dir;
  const auto file = dir.path() / "prefs.db";
  // The temporary store lives until the end of this statement, so it outlasts Run and is gone
  // before the file is opened again.
  Version_1(*eng::PrefStore::Open(file)).Run();
  // The first pass upgrades from 1 to 2; the second finds 2 already in the file and must convert
  // nothing.
  for (const std::vector<int>& expected : {std::vector<int>{1}, std::vector<int>{}}) {
    auto store = eng::PrefStore::Open(file);
    RecordingVersion controller(*store, 2);
    controller.Run();
    EXPECT_EQ(controller.updates, expected);
    EXPECT_EQ(controller.versions(), (std::vector<int>{1, 2}));
  }
}

TEST(VersionController, AHistoryOfAnotherTypeIsReplaced) {
  testing_support::TempDir dir;
  auto store = eng::PrefStore::Open(dir.path() / "prefs.db");
  // An integer under the key is no readable history, so Run starts a new one without any
  // conversion.
  store->SetInt("VERSION_ALL", 1);
  RecordingVersion controller(*store, 1);
  controller.Run();
  EXPECT_TRUE(controller.updates.empty());
  EXPECT_EQ(store->GetString("VERSION_ALL"), "1");
}

TEST(VersionController, OpeningTheStoreRecordsTheFirstVersion) {
  testing_support::TempDir dir;
  EXPECT_EQ(OpenPrefStore(dir.path())->GetString("VERSION_ALL"), "1");
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "prefs.db"));
}

}  // namespace
