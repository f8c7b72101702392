#pragma once
// Where the game keeps what outlives a run (the preference store, the player's own pictures,
// the lock of the running instance), and opening the store there.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "data/data_dir_lock.h"

namespace eng {
class PrefStore;
}

// The preference store's file inside the data folder.
inline constexpr std::string_view kPrefStoreFile = "prefs.db";

// The data folder: `option` (the --data-dir argument) when given, made absolute; else
// "marrowfin" in `xdgDataHome` when that is an absolute path; else ".local/share/marrowfin" in
// `home` when that is an absolute path; else nullopt. Pure: it reads no environment.
std::optional<std::filesystem::path> ResolveDataDir(std::string_view option, const char* xdgDataHome,
                                                    const char* home);
// ResolveDataDir with XDG_DATA_HOME and HOME from the environment (the password database's home
// folder when HOME is unset).
std::optional<std::filesystem::path> DataDir(std::string_view option);

// Opens the store in `dataDir` (creating the folder) and brings its data to the current data
// version before anything reads it. Never null; see eng::PrefStore::Open for damaged files.
std::unique_ptr<eng::PrefStore> OpenPrefStore(const std::filesystem::path& dataDir);

// A data folder with its store open: claimed by this run (`lock` set), or, where the folder
// cannot be claimed because it cannot be written, read as it is with nothing saved (`lock`
// null, the store in memory only). The store is closed (and flushed) before the claim is
// released.
struct OpenedDataDir {
  std::filesystem::path dir;
  std::unique_ptr<DataDirLock> lock;
  std::unique_ptr<eng::PrefStore> store;
};

// Resolves the data folder (DataDir), claims it and then opens its store (OpenPrefStore). A
// folder that cannot be claimed for any reason but another run holding it (a read-only mount, a
// folder without write permission, a lock file that cannot be made) is read without writing
// anything (eng::PrefStore::OpenReadOnly), and the log says once that nothing will be saved.
// When the folder is unknown or another run holds it, answers nullopt with `error` saying why,
// and has neither opened nor changed anything in it.
std::optional<OpenedDataDir> OpenDataDir(std::string_view option, std::string& error);
