/*
 * Keeps the list of data versions in the preference store and runs the conversion when the last
 * one differs from the current one. Run either records a first version or loads the history,
 * converts, appends and saves. The history is held in memory in versions_ and written back whole.
 */
#include "data/version_controller.h"

#include <algorithm>
#include <optional>
#include <string>

#include "data/number_list.h"
#include "engine/log.h"
#include "engine/pref_store.h"

namespace {

// The readable numbers of a history text, logging every line that is not one.
std::vector<int> ReadableVersions(std::string_view text) {
  std::vector<int> found;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    if (const std::optional<std::vector<int>> number = ParseNumberList(line)) {
      // A single line that parses holds exactly one number, so front() exists.
      found.push_back(number->front());
    } else {
      eng::LogError("VersionController: the stored version history holds \"" + std::string(line) +
                    "\", which is not a version; it is dropped");
    }
    start = end + 1;
  }
  return found;
}

}  // namespace

void VersionController::Run() {
  if (!store_.HasKey(VERSIONKEY)) {
    FirstIn();
    store_.Flush();
    return;
  }
  LoadVersion();
  if (!versions_.empty() && versions_.back() == CurrentVersion()) return;
  // Conversion comes before the new version is recorded: if it is cut short, the stored history
  // still ends with the old version and the next start converts again.
  if (!versions_.empty()) UpdateData(versions_.back());
  versions_.push_back(CurrentVersion());
  SaveVersion();
  store_.Flush();
}

bool VersionController::FirstIn() {
  versions_.push_back(CurrentVersion());
  SaveVersion();
  return true;
}

void VersionController::LoadVersion() {
  const std::vector<int> stored = ReadableVersions(store_.GetString(VERSIONKEY, ""));
  versions_.insert(versions_.end(), stored.begin(), stored.end());
}

void VersionController::SaveVersion() { store_.SetString(VERSIONKEY, NumberListText(versions_)); }
