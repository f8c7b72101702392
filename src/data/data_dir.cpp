/*
 * Picks the data folder, claims it, opens the preference store in it and migrates the store before
 * handing it out. The claim comes before the store is opened, so a folder held by another run is
 * left unread. A claim refused for another reason leads to a read-only store, which can be told by
 * its null lock.
 */
#include "data/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <utility>

#include "data/version_controller.h"
#include "engine/log.h"
#include "engine/pref_store.h"

namespace fs = std::filesystem;

namespace {

bool IsAbsolute(const char* path) { return path && path[0] == '/'; }

const char* PasswordHome() {
  // The entry belongs to the C library and a later lookup may overwrite it, so the path must be
  // copied soon, as ResolveDataDir does.
  const passwd* entry = getpwuid(getuid());
  return entry ? entry->pw_dir : nullptr;
}

}  // namespace

std::optional<fs::path> ResolveDataDir(std::string_view option, const char* xdgDataHome, const char* home) {
  if (!option.empty()) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(fs::path(option), ec);
    // Normalising works on the text alone, so "/a/../b" becomes "/b" without following links; when
    // no absolute path can be made, the option is used as given.
    return ec ? fs::path(option) : absolute.lexically_normal();
  }
  // The base-directory rules ignore relative paths in these variables.
  if (IsAbsolute(xdgDataHome)) return fs::path(xdgDataHome) / "marrowfin";
  if (IsAbsolute(home)) return fs::path(home) / ".local" / "share" / "marrowfin";
  return std::nullopt;
}

std::optional<fs::path> DataDir(std::string_view option) {
  const char* home = std::getenv("HOME");
  return ResolveDataDir(option, std::getenv("XDG_DATA_HOME"), IsAbsolute(home) ? home : PasswordHome());
}

namespace {

std::unique_ptr<eng::PrefStore> Migrated(std::unique_ptr<eng::PrefStore> store) {
  Version_1(*store).Run();
  return store;
}

}  // namespace

std::unique_ptr<eng::PrefStore> OpenPrefStore(const fs::path& dataDir) {
  return Migrated(eng::PrefStore::Open(dataDir / kPrefStoreFile));
}

std::optional<OpenedDataDir> OpenDataDir(std::string_view option, std::string& error) {
  std::optional<fs::path> dir = DataDir(option);
  if (!dir) {
    error = "no data folder: set HOME or XDG_DATA_HOME, or start with --data-dir DIR";
    return std::nullopt;
  }
  DataDirLock::Refusal refusal{};
  std::unique_ptr<DataDirLock> lock = DataDirLock::TryAcquire(*dir, error, &refusal);
  if (lock) {
    std::unique_ptr<eng::PrefStore> store = OpenPrefStore(*dir);
    return OpenedDataDir{std::move(*dir), std::move(lock), std::move(store)};
  }
  if (refusal == DataDirLock::Refusal::kInUse) return std::nullopt;
  eng::LogError("the data folder " + dir->string() + " cannot be written (" + error +
                "): the game plays on what is stored there, and nothing will be saved");
  // The call succeeds from here on, so the refusal text, already logged, must not reach the caller
  // as an error.
  error.clear();
  std::unique_ptr<eng::PrefStore> store = Migrated(eng::PrefStore::OpenReadOnly(*dir / kPrefStoreFile));
  return OpenedDataDir{std::move(*dir), nullptr, std::move(store)};
}
