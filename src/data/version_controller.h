#pragma once
// The history of data versions the game has run with ("VERSION_ALL"), and the hook through
// which a release converts data that an earlier release wrote. A subclass names its version and
// its conversion; Run, called once before any stored data is used, converts at most once per
// upgrade and records the new version.
#include <string_view>
#include <vector>

#include "data/my_string_keys.h"

namespace eng {
class PrefStore;
}

class VersionController {
 public:
  static constexpr std::string_view VERSIONKEY = MyStringKeys::VERSION_ALL;

  // `store` must outlive the controller.
  explicit VersionController(eng::PrefStore& store) : store_(store) {}
  virtual ~VersionController() = default;
  VersionController(const VersionController&) = delete;
  VersionController& operator=(const VersionController&) = delete;

  // A fresh install records the current version; a history whose last version is another one
  // calls UpdateData with that version, then appends the current one; otherwise nothing
  // changes. Commits the store. A history with unreadable entries is logged; they are dropped
  // and, when no version can be read at all, nothing is converted.
  void Run();

  virtual int CurrentVersion() const = 0;
  // Records the current version as the first one; answers true.
  virtual bool FirstIn();
  // Converts the data left by `version`, the last version that ran before.
  virtual void UpdateData(int version) = 0;

  // Appends the stored history to versions().
  void LoadVersion();
  void SaveVersion();
  // Oldest first.
  const std::vector<int>& versions() const { return versions_; }

 protected:
  eng::PrefStore& store() { return store_; }

 private:
  eng::PrefStore& store_;
  std::vector<int> versions_;
};

// The first data version: nothing to convert.
class Version_1 final : public VersionController {
 public:
  using VersionController::VersionController;
  int CurrentVersion() const override { return 1; }
  void UpdateData(int) override {}
};
