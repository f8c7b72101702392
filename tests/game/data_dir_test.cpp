/*
 * Tests how the data folder is chosen, claimed and opened, including when it cannot be written.
 * Opening takes the lock before the store, so a second run on a claimed folder is refused, while a
 * folder that cannot be written still yields a store that keeps changes in memory. The unwritable
 * cases run in a forked child, since changing the mount namespace or the user would otherwise stay
 * with the test process; the child reports through a pipe and its exit code. The parent then
 * compares the folder's contents with those it recorded before.
 */
#include "data/data_dir.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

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
  // The expected paths are compared element by element, so the trailing slash in /srv/x/ counts.
  // The rows also show that a relative xdg is passed over in favour of home, while a relative home
  // leaves no folder at all.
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
  // The modification time shows up a refused claim that rewrites the file with the same bytes,
  // which comparing the contents would miss.
  const auto modified = fs::last_write_time(dir / "marrowfin.lock");

  // Both claims come from this one process, so a POSIX record lock, which a process never holds
  // against itself, would not be enough by itself to refuse the second.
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
    // The byte tells the parent that the claim is settled, 1 for held. The child then sleeps in
    // pause with the lock still held, so that killing it gives no destructor a chance to release
    // it.
    if (write(ready[1], &held, 1) != 1 || !lock) _exit(1);
    pause();
    _exit(0);
  }
  // With the parent's copy of the write end closed, a child that dies before writing makes the
  // read below return 0 instead of blocking for ever.
  close(ready[1]);
  char held = 0;
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  close(ready[0]);
  ASSERT_EQ(held, 1);

  std::string error;
  EXPECT_FALSE(DataDirLock::TryAcquire(temp.path(), error));
  EXPECT_NE(error.find("process " + std::to_string(holder)), std::string::npos) << error;
  kill(holder, SIGKILL);
  // kill returns before the process is gone. Its descriptors are closed by the time waitpid has
  // collected it, so the claim below cannot race with its exit.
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
  // sleep is still running here, so a claim that had passed to it would still be held when this
  // process tries again.
  lock.reset();
  EXPECT_TRUE(DataDirLock::TryAcquire(temp.path(), error)) << error;
  kill(program, SIGKILL);
  waitpid(program, nullptr, 0);
}

TEST(DataDirLock, AFolderThatCannotBeMadeIsReported) {
  testing_support::TempDir temp;
  // A plain file where a parent folder should be makes the creation fail even for root, whom
  // permissions would not stop.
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
  // Puts the coins on disk before the snapshot, so a late write by the first run cannot be
  // mistaken for one by the second.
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
  // Counts the files moved aside that still hold the 4096 bytes written above. A truncated copy
  // leaves the count at 0 and a second copy makes it 2.
  size_t asides = 0;
  for (const auto& entry : fs::directory_iterator(temp.path()))
    if (entry.path().filename().string().starts_with("prefs.db.damaged-"))
      asides += ReadBytes(entry.path()) == std::string(4096, 'x');
  EXPECT_EQ(asides, 1u);
}

TEST(OpenDataDir, AFolderThatCannotBeMadeStartsAGameThatSavesNothing) {
  testing_support::TempDir temp;
  std::ofstream(temp.path() / "file") << "x";
  const fs::path dir = temp.path() / "file" / "data";
  eng::LogCapture log;
  std::string error;
  std::optional<OpenedDataDir> opened = OpenDataDir(dir.string(), error);
  ASSERT_TRUE(opened) << error;
  EXPECT_EQ(opened->lock, nullptr);
  EXPECT_FALSE(opened->store->persistent());
  DataManager data(*opened->store);
  EXPECT_EQ(data.MagicCount(), 5);
  data.SetCoinCount(3);
  opened->store->Flush();
  EXPECT_EQ(data.CoinCount(), 3) << "the run keeps what it changes in memory";
  EXPECT_TRUE(log.Contains("cannot create the data folder"));
  EXPECT_TRUE(log.Contains("nothing will be saved"));
}

// --- a data folder this run cannot write ---

// How a child process is kept from writing the data folder, for real: the folder bound over
// itself read-only in a mount namespace of the child's own, or a folder without write
// permission seen by a user who does not own it (as root, a permission alone would not stop the
// writes, so the child becomes "nobody").
enum class Unwritable { kReadOnlyMount, kNoWritePermission };

// The child's exit code when this machine cannot make the situation.
constexpr int kCannotArrange = 77;

// Makes a single write call, without buffering, because the kernel takes a uid_map or gid_map in
// one write and refuses a second. The file must exist already, as there is no O_CREAT.
bool WriteText(const char* file, const std::string& text) {
  const int fd = open(file, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return ok;
}

// In the child: a mount namespace, as root or else as the root of a new user namespace.
bool OwnMountNamespace(std::string& why) {
  if (unshare(CLONE_NEWNS) == 0) return true;
  // The ids are read before unshare: in a new user namespace without a mapping both calls would
  // answer the overflow id instead of the real one.
  const uid_t uid = geteuid();
  const gid_t gid = getegid();
  // A process with several threads may not enter a new user namespace, but a forked child has one.
  // The files below are written in order, since without privilege gid_map is accepted only after
  // setgroups is denied. For user 1000 the uid line reads 0 1000 1: id 0 inside stands for 1000
  // outside, for a range of one.
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
    why = std::string("no mount namespace: ") + std::strerror(errno);
    return false;
  }
  if (!WriteText("/proc/self/setgroups", "deny") ||
      !WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
      !WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
    why = std::string("no user mapping: ") + std::strerror(errno);
    return false;
  }
  return true;
}

bool MountReadOnly(const fs::path& dir, std::string& why) {
  if (!OwnMountNamespace(why)) return false;
  struct statvfs fsInfo {};
  // Making the tree private first keeps the bind from spreading to the parent's namespace. Binding
  // the folder over itself gives it a mount of its own, so that it can be made read-only without
  // touching the rest of the file system; statvfs comes last to read the flags of that mount.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0 || statvfs(dir.c_str(), &fsInfo) != 0) {
    why = std::string("no bind mount: ") + std::strerror(errno);
    return false;
  }
  // A remount must keep the flags the outer mount locks.
  unsigned long flags = MS_BIND | MS_REMOUNT | MS_RDONLY;
  if (fsInfo.f_flag & ST_NOSUID) flags |= MS_NOSUID;
  if (fsInfo.f_flag & ST_NODEV) flags |= MS_NODEV;
  if (fsInfo.f_flag & ST_NOEXEC) flags |= MS_NOEXEC;
  // Read-only takes this second call because a plain bind ignores MS_RDONLY. With MS_BIND the
  // remount changes the flags of this mount alone.
  if (mount(nullptr, dir.c_str(), nullptr, flags, nullptr) != 0) {
    why = std::string("no read-only remount: ") + std::strerror(errno);
    return false;
  }
  return true;
}

bool BecomeAnotherUser(std::string& why) {
  // An ordinary user needs no change: the folder's mode 0555 already keeps its owner from writing.
  if (geteuid() != 0) return true;
  constexpr uid_t kNobody = 65534;
  // Groups and gid go before the uid, since after setuid the process no longer has the right to
  // change them.
  if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
    why = std::string("cannot become another user: ") + std::strerror(errno);
    return false;
  }
  return true;
}

[[noreturn]] void RunUnwritable(Unwritable how, const fs::path& dir, int out,
                                const std::function<std::string()>& body) {
  const auto say = [out](const std::string& text) {
    const ssize_t written = write(out, text.data(), text.size());
    (void)written;
  };
  std::string why;
  const bool arranged = how == Unwritable::kReadOnlyMount ? MountReadOnly(dir, why) : BecomeAnotherUser(why);
  if (!arranged) {
    say(why);
    _exit(kCannotArrange);
  }
  // A real attempt to create a file decides whether the situation holds. If it succeeds, the file
  // is removed again and the case is reported as impossible to arrange, not as a failure.
  const fs::path probe = dir / "probe";
  const int fd = open(probe.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
  if (fd >= 0) {
    close(fd);
    unlink(probe.c_str());
    say("the folder can still be written");
    _exit(kCannotArrange);
  }
  say(body());
  _exit(0);
}

struct ChildReport {
  int exitCode = -1;
  std::string text;  // the body's answer, or why the situation could not be made

  bool cannotArrange() const { return exitCode == kCannotArrange; }
};

// Runs `body` in a child process for which `dir` cannot be written.
ChildReport InUnwritableFolder(Unwritable how, const fs::path& dir, const std::function<std::string()>& body) {
  // Done before the fork, while this process may still change the mode; the child may become a
  // user who does not own the folder.
  if (how == Unwritable::kNoWritePermission) chmod(dir.c_str(), 0555);
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return {-1, "no pipe"};
  const pid_t child = fork();
  if (child == 0) {
    close(pipeFds[0]);
    RunUnwritable(how, dir, pipeFds[1], body);
  }
  // The parent's write end must go, or the loop below would never reach end of file.
  close(pipeFds[1]);
  ChildReport report;
  char buffer[4096];
  // Reads to the end before waiting: a child whose report exceeded the pipe's capacity would block
  // in write while the parent blocked in waitpid.
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
    report.text.append(buffer, static_cast<size_t>(n));
  close(pipeFds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  chmod(dir.c_str(), 0755);
  report.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (report.exitCode != 0 && !report.cannotArrange())
    report.text = "the child ended with status " + std::to_string(status) + ": " + report.text;
  return report;
}

size_t CountOf(const std::vector<std::string>& lines, const std::string& text) {
  size_t n = 0;
  for (const std::string& line : lines) n += line.find(text) != std::string::npos;
  return n;
}

// Every file of the folder but the lock file (which holds the pid of whoever claims it).
std::map<std::string, std::pair<size_t, size_t>> ContentsButTheLock(const fs::path& dir) {
  auto files = Contents(dir);
  files.erase(DataDirLock::kFileName);
  return files;
}

// Builds the same values at each call, so the child can compare what it loads with what the parent
// saved without sharing an object.
SavedGame GameToKeep() {
  SavedGame game;
  game.playing = true;
  for (int id = 0; id < 48; ++id) game.dealOrder.push_back(id);
  game.undoInfo = "1-2";
  game.moves = 17;
  game.score = 612;
  return game;
}

TEST(OpenDataDir, AnUnwritableFolderIsReadAsItIsAndNothingIsSaved) {
  struct Case {
    const char* name;
    Unwritable how;
    mode_t lockMode;
  };
  const Case cases[] = {
      {"a read-only mount", Unwritable::kReadOnlyMount, 0600},
      {"a folder without write permission", Unwritable::kNoWritePermission, 0600},
      {"a folder without write permission whose lock file may be written", Unwritable::kNoWritePermission, 0666},
  };
  std::string cannotArrange;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir temp;
    const fs::path dir = temp.path() / "data";
    {
      std::string error;
      // The enclosing block closes the store and gives up the lock before the child starts, so no
      // claim stands in the child's way.
      std::optional<OpenedDataDir> first = OpenDataDir(dir.string(), error);
      ASSERT_TRUE(first) << error;
      DataManager data(*first->store);
      data.SetCoinCount(40);
      data.SaveGame(GameToKeep());
    }
    chmod((dir / DataDirLock::kFileName).c_str(), c.lockMode);
    const auto before = ContentsButTheLock(dir);

    // The body answers with text because an EXPECT that failed in the child would be recorded in
    // the child's memory and lost to the parent.
    const ChildReport report = InUnwritableFolder(c.how, dir, [&dir] {
      eng::LogCapture log;
      std::string error;
      std::optional<OpenedDataDir> opened = OpenDataDir(dir.string(), error);
      if (!opened) return "refused: " + error;
      std::string text;
      {
        DataManager data(*opened->store);
        const SavedGame saved = data.LoadSavedGame();
        text = "persistent " + std::to_string(opened->store->persistent()) + ", coins " +
               std::to_string(data.CoinCount()) + ", saved game " + std::to_string(saved == GameToKeep());
        data.SetCoinCount(41);
        SavedGame later = GameToKeep();
        later.moves = 18;
        data.SaveGame(later);
        opened->store->EndFrame();
        text += ", coins after " + std::to_string(data.CoinCount());
      }
      // Closing comes before the count, so a message repeated while closing would also show, as
      // told 2.
      opened.reset();
      return text + ", told " + std::to_string(CountOf(log.lines(), "nothing will be saved"));
    });
    if (report.cannotArrange()) {
      cannotArrange += std::string(c.name) + ": " + report.text + "; ";
      continue;
    }
    EXPECT_EQ(report.text, "persistent 0, coins 40, saved game 1, coins after 41, told 1");
    EXPECT_EQ(ContentsButTheLock(dir), before) << "nothing may change in the folder";
  }
  // Skips only after the loop, so the situations this machine can make have been checked already.
  if (!cannotArrange.empty()) GTEST_SKIP() << cannotArrange;
}

std::string GameBinary() {
  const char* binary = std::getenv("MARROWFIN_BINARY");
  return binary ? binary : "";
}

// Runs the game on `dataDir` with `script` (kept in `work`, a folder anyone may write) and
// answers its exit code, the JSON lines it printed and its error output.
struct GameRun {
  int exitCode = -1;
  std::vector<nlohmann::json> out;
  std::string errors;
};

GameRun RunGame(const fs::path& work, const fs::path& dataDir, const std::string& script) {
  const fs::path scriptFile = work / "script.txt";
  const fs::path errorFile = work / "errors.txt";
  std::ofstream(scriptFile) << script;
  const std::string cmd = GameBinary() + " --headless --size 540x960 --seed 11 --data-dir " + dataDir.string() +
                          " --script " + scriptFile.string() + " 2>" + errorFile.string();
  GameRun run;
  FILE* pipe = popen(cmd.c_str(), "r");
  if (!pipe) return run;
  // Holds a line of up to 65535 characters. Text that is not JSON becomes a discarded value
  // instead of an exception, and MovesOf turns that into -1.
  char line[1 << 16];
  while (std::fgets(line, sizeof line, pipe)) run.out.push_back(nlohmann::json::parse(line, nullptr, false));
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.errors = ReadBytes(errorFile);
  // Whoever runs the game next makes the files again as themselves.
  std::error_code ec;
  fs::remove(scriptFile, ec);
  fs::remove(errorFile, ec);
  return run;
}

int MovesOf(const nlohmann::json& state) { return state.is_object() ? state.value("moves", -1) : -1; }

TEST(OpenDataDir, TheGameStartsAndPlaysOnAnUnwritableFolderAndSavesNothing) {
  ASSERT_FALSE(GameBinary().empty());
  const Unwritable situations[] = {Unwritable::kReadOnlyMount, Unwritable::kNoWritePermission};
  std::string cannotArrange;
  for (const Unwritable how : situations) {
    SCOPED_TRACE(how == Unwritable::kReadOnlyMount ? "a read-only mount" : "a folder without write permission");
    testing_support::TempDir temp;
    const fs::path work = temp.path() / "work";
    const fs::path dir = temp.path() / "data";
    fs::create_directories(work);
    // create_directories applies the umask, so the mode is set here; the child may run as another
    // user and must create its script and error files in this folder.
    chmod(work.c_str(), 0777);
    // A first, ordinary run closes the tutorial and deals from the stock: one move is saved.
    const GameRun first =
        RunGame(work, dir, "frames 60\nbutton CloseButton\nframes 30\nkey space\nframes 90\nstate\nquit\n");
    ASSERT_EQ(first.exitCode, 0) << first.errors;
    ASSERT_EQ(first.out.size(), 1u);
    ASSERT_EQ(MovesOf(first.out[0]), 1);
    const auto before = ContentsButTheLock(dir);

    const ChildReport report = InUnwritableFolder(how, dir, [&] {
      std::string text;
      // Two runs in a row show that the first left nothing behind: both start from 1 move and
      // reach 2, where a saved move would make the second print 2 3.
      for (int run = 0; run < 2; ++run) {
        const GameRun game = RunGame(work, dir, "frames 150\nstate\nkey space\nframes 90\nstate\nquit\n");
        text += "exit " + std::to_string(game.exitCode) + ", moves";
        for (const nlohmann::json& state : game.out) text += " " + std::to_string(MovesOf(state));
        size_t told = 0;
        for (size_t at = game.errors.find("nothing will be saved"); at != std::string::npos;
             at = game.errors.find("nothing will be saved", at + 1))
          ++told;
        text += ", told " + std::to_string(told) + "; ";
      }
      return text;
    });
    if (report.cannotArrange()) {
      cannotArrange += report.text + "; ";
      continue;
    }
    // Each run restores the saved move and plays one more, which the next run does not see.
    EXPECT_EQ(report.text, "exit 0, moves 1 2, told 1; exit 0, moves 1 2, told 1; ");
    EXPECT_EQ(ContentsButTheLock(dir), before) << "nothing may change in the folder";
  }
  if (!cannotArrange.empty()) GTEST_SKIP() << cannotArrange;
}

}  // namespace
