#include "data/data_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "data/data_dir_lock.h"
#include "data/data_manager.h"
#include "engine/log.h"
#include "engine/pref_store.h"
#include "support/harness.h"

namespace {
namespace fs = std::filesystem;

TEST(DataDir, Resolution) {
  struct Case {
    const char* option;
    const char* xdg;
    const char* home;
    std::optional<fs::path> dir;
  };
  const Case cases[] = {
      {"/srv/games/x", "/xdg", "/home/u", fs::path("/srv/games/x")},
      {"/srv/games/../x/", nullptr, nullptr, fs::path("/srv/x/")},
      {"", "/xdg", "/home/u", fs::path("/xdg/marrowfin")},
      {"", "relative/xdg", "/home/u", fs::path("/home/u/.local/share/marrowfin")},
      {"", "", "/home/u", fs::path("/home/u/.local/share/marrowfin")},
      {"", nullptr, "/home/u", fs::path("/home/u/.local/share/marrowfin")},
      {"", nullptr, "home", std::nullopt},
      {"", nullptr, nullptr, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ResolveDataDir(c.option, c.xdg, c.home), c.dir)
        << "option '" << c.option << "' xdg " << (c.xdg ? c.xdg : "unset") << " home " << (c.home ? c.home : "unset");
  EXPECT_EQ(ResolveDataDir("saves", nullptr, nullptr), fs::current_path() / "saves");
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

TEST(DataDirLock, ASecondClaimIsRefusedAndTouchesNothing) {
  testing_support::TempDir temp;
  const fs::path dir = temp.path() / "data";
  std::string error;
  std::unique_ptr<DataDirLock> first = DataDirLock::TryAcquire(dir, error);
  ASSERT_TRUE(first) << error;
  const std::string lockBytes = ReadBytes(dir / "marrowfin.lock");
  EXPECT_EQ(lockBytes, std::to_string(getpid()) + "\n");
  const auto modified = fs::last_write_time(dir / "marrowfin.lock");

  EXPECT_FALSE(DataDirLock::TryAcquire(dir, error));
  EXPECT_NE(error.find("already running"), std::string::npos) << error;
  EXPECT_NE(error.find(dir.string()), std::string::npos) << error;
  EXPECT_NE(error.find("process " + std::to_string(getpid())), std::string::npos) << error;
  EXPECT_EQ(Listing(dir), std::set<std::string>{"marrowfin.lock"});
  EXPECT_EQ(ReadBytes(dir / "marrowfin.lock"), lockBytes);
  EXPECT_EQ(fs::last_write_time(dir / "marrowfin.lock"), modified);

  first.reset();
  EXPECT_TRUE(DataDirLock::TryAcquire(dir, error)) << error;
}

TEST(DataDirLock, AKilledHolderLeavesNoClaim) {
  testing_support::TempDir temp;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    std::string error;
    const std::unique_ptr<DataDirLock> lock = DataDirLock::TryAcquire(temp.path(), error);
    const char held = lock ? 1 : 0;
    if (write(ready[1], &held, 1) != 1 || !lock) _exit(1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char held = 0;
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  close(ready[0]);
  ASSERT_EQ(held, 1);

  std::string error;
  EXPECT_FALSE(DataDirLock::TryAcquire(temp.path(), error));
  EXPECT_NE(error.find("process " + std::to_string(holder)), std::string::npos) << error;
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_TRUE(DataDirLock::TryAcquire(temp.path(), error)) << error;
}

TEST(DataDirLock, ProgramsTheGameStartsDoNotInheritTheClaim) {
  testing_support::TempDir temp;
  std::string error;
  std::unique_ptr<DataDirLock> lock = DataDirLock::TryAcquire(temp.path(), error);
  ASSERT_TRUE(lock) << error;
  // The pipe's write end closes when the program starts, which tells the parent that the fork's
  // own copy of every descriptor is gone.
  int started[2];
  ASSERT_EQ(pipe2(started, O_CLOEXEC), 0);
  const pid_t program = fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    execl("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(started[1]);
  char none;
  ASSERT_EQ(read(started[0], &none, 1), 0);
  close(started[0]);
  lock.reset();
  EXPECT_TRUE(DataDirLock::TryAcquire(temp.path(), error)) << error;
  kill(program, SIGKILL);
  waitpid(program, nullptr, 0);
}

TEST(DataDirLock, AFolderThatCannotBeMadeIsReported) {
  testing_support::TempDir temp;
  std::ofstream(temp.path() / "file") << "x";
  std::string error;
  EXPECT_FALSE(DataDirLock::TryAcquire(temp.path() / "file" / "data", error));
  EXPECT_NE(error.find("cannot create the data folder"), std::string::npos) << error;
}

// Every file of the folder with its size and a digest of its bytes.
std::map<std::string, std::pair<size_t, size_t>> Contents(const fs::path& dir) {
  std::map<std::string, std::pair<size_t, size_t>> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string bytes = ReadBytes(entry.path());
    files[entry.path().filename().string()] = {bytes.size(), std::hash<std::string>{}(bytes)};
  }
  return files;
}

TEST(OpenDataDir, ASecondRunOnTheSameFolderOpensNothing) {
  testing_support::TempDir temp;
  const std::string dir = (temp.path() / "data").string();
  std::string error;
  std::optional<OpenedDataDir> first = OpenDataDir(dir, error);
  ASSERT_TRUE(first) << error;
  DataManager(*first->store).SetCoinCount(40);
  first->store->Flush();
  const auto before = Contents(dir);

  eng::LogCapture log;
  EXPECT_FALSE(OpenDataDir(dir, error));
  EXPECT_NE(error.find("already running"), std::string::npos) << error;
  EXPECT_EQ(Contents(dir), before);
  EXPECT_TRUE(log.lines().empty()) << "the refused run opened the store";

  first.reset();
  std::optional<OpenedDataDir> again = OpenDataDir(dir, error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(DataManager(*again->store).CoinCount(), 40);
}

TEST(OpenDataDir, ADamagedStoreIsMovedAsideAndAFreshOneStarts) {
  testing_support::TempDir temp;
  std::ofstream(temp.path() / "prefs.db", std::ios::binary) << std::string(4096, 'x');
  eng::LogCapture log;
  std::string error;
  std::optional<OpenedDataDir> opened = OpenDataDir(temp.path().string(), error);
  ASSERT_TRUE(opened) << error;
  EXPECT_TRUE(log.Contains("damaged"));
  DataManager data(*opened->store);
  EXPECT_EQ(data.MagicCount(), 5);
  EXPECT_EQ(opened->store->GetString("VERSION_ALL"), "1");
  size_t asides = 0;
  for (const auto& entry : fs::directory_iterator(temp.path()))
    if (entry.path().filename().string().starts_with("prefs.db.damaged-"))
      asides += ReadBytes(entry.path()) == std::string(4096, 'x');
  EXPECT_EQ(asides, 1u);
}

}  // namespace
