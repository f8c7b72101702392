/*
 * Checks that preferences keep their type and exact value across a reopen or a kill, and that
 * damaged files and unusable places are survived. The tests open stores on a path in a temporary
 * folder, change them, let EndFrame, Flush or destruction write the changes out, and open the path
 * again to see what arrived. The crash tests fork a child that writes and reports through a pipe;
 * the parent kills it before opening the store itself. LogCapture shows what was logged on the
 * way.
 */
#include "engine/pref_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <climits>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <thread>
#include <variant>
#include <vector>

#include "engine/log.h"

namespace {
namespace fs = std::filesystem;
using eng::PrefStore;
using Stored = std::variant<int, float, std::string>;

// Reads in binary so that the bytes compare exactly. A file that can't be opened gives an empty
// string.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The unnamed stream is destroyed at the end of the statement, so the file is closed, with its old
// content replaced, before the function returns.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<fs::path> MovedAside(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.path().filename().string().starts_with("prefs.db.damaged-")) found.push_back(entry.path());
  return found;
}

class PrefStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's inside the buffer it is given, so the pattern must be a writable
    // string and `dir_` is taken from it after the call.
    std::string pattern = (fs::temp_directory_path() / "prefstore-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    file_ = dir_ / "prefs.db";
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Opens another store on the same file at each call, also while an earlier one is still open.
  // Some tests use this to see what has reached the file.
  std::unique_ptr<PrefStore> Open() const { return PrefStore::Open(file_); }

  fs::path dir_;
  fs::path file_;
};

struct ValueCase {
  std::string key;
  Stored value;
};

// The type held by the variant decides which setter and getter a case uses. The values sit at the
// edges of their types, and "string.nul" is given its length of 3 because its text would otherwise
// end at the zero byte.
const std::vector<ValueCase>& ValueCases() {
  static const std::vector<ValueCase> cases = {
      {"int.zero", 0},
      {"int.min", INT_MIN},
      {"int.max", INT_MAX},
      {"float.fraction", 0.1f},
      {"float.negative-zero", -0.0f},
      {"float.infinity", std::numeric_limits<float>::infinity()},
      {"float.nan", std::numeric_limits<float>::quiet_NaN()},
      {"float.denormal", std::numeric_limits<float>::denorm_min()},
      {"string.empty", std::string()},
      {"string.lines", std::string("3\n17\n42")},
      {"string.utf8", std::string("\xe4\xb8\xad\xe6\x96\x87")},
      {"string.nul", std::string("a\0b", 3)},
      {"string.quotes", std::string("'); DROP TABLE prefs; --")},
      {"string.long", std::string(100000, 'x')},
      {"key with ' and \" and ;", 7},
  };
  return cases;
}

// Reads the case's key as the case's type, with a default that differs from the stored value.
void ExpectHolds(const PrefStore& store, const ValueCase& c) {
  SCOPED_TRACE(c.key);
  EXPECT_TRUE(store.HasKey(c.key));
  if (const int* i = std::get_if<int>(&c.value)) {
    // Flipping the lowest bit gives a different default for any int without overflow: 0 becomes 1,
    // and INT_MAX becomes INT_MAX - 1, where adding 1 would overflow.
    EXPECT_EQ(store.GetInt(c.key, *i ^ 1), *i);
  } else if (const float* f = std::get_if<float>(&c.value)) {
    // Compared as bits because NaN is not equal to itself and -0.0f equals 0.0f, so a plain
    // comparison would fail the first and miss a lost sign on the second.
    EXPECT_EQ(std::bit_cast<uint32_t>(store.GetFloat(c.key, 1234.5f)), std::bit_cast<uint32_t>(*f));
  } else {
    EXPECT_EQ(store.GetString(c.key, "<default>"), std::get<std::string>(c.value));
  }
}

void Set(PrefStore& store, const std::string& key, const Stored& value) {
  if (const int* i = std::get_if<int>(&value)) store.SetInt(key, *i);
  else if (const float* f = std::get_if<float>(&value)) store.SetFloat(key, *f);
  else store.SetString(key, std::get<std::string>(value));
}

TEST_F(PrefStoreTest, ValuesRoundTripAndSurviveReopen) {
  {
    auto store = Open();
    ASSERT_TRUE(store->persistent());
    for (const ValueCase& c : ValueCases()) {
      // A key not yet set answers the caller's default through all three getters.
      EXPECT_FALSE(store->HasKey(c.key)) << c.key;
      EXPECT_EQ(store->GetInt(c.key, 5), 5);
      EXPECT_EQ(store->GetFloat(c.key, 2.5f), 2.5f);
      EXPECT_EQ(store->GetString(c.key, "none"), "none");
      Set(*store, c.key, c.value);
      ExpectHolds(*store, c);
    }
    store->EndFrame();
  }
  auto reopened = Open();
  for (const ValueCase& c : ValueCases()) ExpectHolds(*reopened, c);
}

TEST_F(PrefStoreTest, DeletesAndRetypingSurviveReopen) {
  {
    auto store = Open();
    store->SetInt("gone", 1);
    store->SetInt("retyped", 2);
    store->SetInt("kept", 3);
    store->EndFrame();
    // Both changes touch keys that an earlier frame already wrote, so the file must drop one row's
    // value and replace the other's type, not just gain new keys.
    store->DeleteKey("gone");
    store->SetString("retyped", "now text");
    store->EndFrame();
  }
  {
    auto store = Open();
    EXPECT_FALSE(store->HasKey("gone"));
    EXPECT_EQ(store->GetString("retyped"), "now text");
    EXPECT_EQ(store->GetInt("retyped", -1), -1);
    EXPECT_EQ(store->GetInt("kept"), 3);
    // The new key is set after the wipe and no EndFrame follows, so closing the store has to write
    // both, in that order; the other way round the 4 would be lost.
    store->DeleteAll();
    store->SetInt("after-wipe", 4);
    EXPECT_FALSE(store->HasKey("kept"));
  }
  auto store = Open();
  EXPECT_FALSE(store->HasKey("kept"));
  EXPECT_FALSE(store->HasKey("retyped"));
  EXPECT_EQ(store->GetInt("after-wipe"), 4);
}

TEST_F(PrefStoreTest, ReadingAnotherTypeAnswersTheDefaultAndLogsOnce) {
  struct Case {
    Stored stored;
    Stored asked_default;
  };
  // The six cases are all the pairings of a stored type with a different asked type. Text that
  // looks like a number, such as "7", still answers the default and is not converted.
  const Case cases[] = {
      {7, 2.5f}, {7, std::string("dflt")}, {1.5f, -1}, {1.5f, std::string("dflt")},
      {std::string("7"), -1}, {std::string("1.5"), 9.0f},
  };
  auto store = Open();
  eng::LogCapture log;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string key = "key" + std::to_string(i);
    Set(*store, key, cases[i].stored);
    const ValueCase asked{key, cases[i].asked_default};
    // Reads twice so that the count below proves the second mismatch stays silent.
    for (int read = 0; read < 2; ++read) {
      if (const int* d = std::get_if<int>(&asked.value)) EXPECT_EQ(store->GetInt(key, *d), *d) << key;
      else if (const float* f = std::get_if<float>(&asked.value)) EXPECT_EQ(store->GetFloat(key, *f), *f) << key;
      else EXPECT_EQ(store->GetString(key, "dflt"), "dflt") << key;
    }
    EXPECT_EQ(log.Count("\"" + key + "\""), 1u) << key;
    // A read as the wrong type must leave the stored value as it was.
    ExpectHolds(*store, {key, cases[i].stored});
  }
}

TEST_F(PrefStoreTest, WritesReachTheFileAtEndOfFrameFlushAndClose) {
  auto store = Open();
  store->SetInt("frame", 1);
  // A second store on the file sees just what was written out, so the value held by the first one
  // is still absent here.
  EXPECT_FALSE(Open()->HasKey("frame"));
  store->EndFrame();
  EXPECT_EQ(Open()->GetInt("frame"), 1);

  store->SetInt("flush", 2);
  store->Flush();
  EXPECT_EQ(Open()->GetInt("flush"), 2);

  store->SetInt("close", 3);
  // Destroying the store must write the pending change without EndFrame or Flush.
  store.reset();
  EXPECT_EQ(Open()->GetInt("close"), 3);
}

TEST_F(PrefStoreTest, FramesThatChangeNothingWriteNothing) {
  auto store = Open();
  store->SetInt("k", 1);
  store->EndFrame();
  // SQLite's write-ahead log, to which commits are appended; its size shows whether anything was
  // written. The store has to stay open, as SQLite removes this file when the last connection
  // closes cleanly.
  const fs::path wal = fs::path(file_.string() + "-wal");
  const auto logged = fs::file_size(wal);

  store->EndFrame();
  // Setting the value a key already holds must not count as a change.
  store->SetInt("k", 1);
  store->EndFrame();
  store->Flush();
  EXPECT_EQ(fs::file_size(wal), logged);

  store->SetInt("k", 2);
  store->EndFrame();
  EXPECT_GT(fs::file_size(wal), logged);
}

// The fixed seed gives the same bytes on every run, so a failure can be repeated.
std::string Noise(size_t size) {
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(random());
  return bytes;
}

// Fills a store with about 20,000 bytes of values and closes it so that they are in the main file,
// then overwrites bytes 4096 to 8191. The start of the file stays whole, so the damage lies beyond
// the header.
std::string StoreWithDamagedPage(const fs::path& scratch) {
  {
    auto store = PrefStore::Open(scratch);
    for (int i = 0; i < 200; ++i) store->SetString("key" + std::to_string(i), std::string(100, 'v'));
  }
  std::string bytes = ReadBytes(scratch);
  for (size_t i = 4096; i < 8192 && i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5);
  return bytes;
}

// Makes a sound SQLite file whose one table is not the store's, so opening it as a database works
// and its content has to give it away.
std::string DatabaseOfAnotherKind(const fs::path& scratch) {
  sqlite3* db = nullptr;
  sqlite3_open(scratch.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE notes(text); INSERT INTO notes VALUES('keep me');", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return ReadBytes(scratch);
}

TEST_F(PrefStoreTest, DamagedFileIsMovedAsideAndAFreshStoreStarts) {
  struct Case {
    const char* name;
    std::function<std::string(const fs::path& scratch)> bytes;
  };
  const Case cases[] = {
      {"text", [](const fs::path&) { return std::string("SETTING_SOUND_CONTROL=1\nnot a database\n"); }},
      {"noise", [](const fs::path&) { return Noise(4096); }},
      {"header then noise", [](const fs::path&) { return std::string("SQLite format 3", 16) + Noise(8176); }},
      {"store with a damaged page", StoreWithDamagedPage},
      {"database of another kind", DatabaseOfAnotherKind},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built under another name, so that `file_` receives nothing but the finished bytes.
    const std::string original = c.bytes(dir_ / "scratch.db");
    WriteBytes(file_, original);
    eng::LogCapture log;
    {
      auto store = Open();
      ASSERT_TRUE(store->persistent());
      // One case stored "key0" before its page was damaged; the fresh store must not carry it
      // over.
      EXPECT_FALSE(store->HasKey("key0"));
      store->SetInt("after", 1);
    }
    // This second opening must accept the fresh store. Were it judged damaged too, the value would
    // be missing and more than one file would be found aside below.
    EXPECT_EQ(Open()->GetInt("after"), 1);

    const std::vector<fs::path> moved = MovedAside(dir_);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(ReadBytes(moved[0]), original);
    EXPECT_TRUE(log.Contains(file_.string()));
    EXPECT_TRUE(log.Contains(moved[0].string()));
    // Empties the folder so that the next case again finds exactly one file moved aside.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
}

TEST_F(PrefStoreTest, UnusablePlaceFallsBackToMemory) {
  struct Case {
    const char* name;
    fs::path file;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"folder is a file", dir_ / "blocker" / "prefs.db", [&] { WriteBytes(dir_ / "blocker", "x"); }},
      {"store is a folder", dir_ / "prefs.db", [&] { fs::create_directories(dir_ / "prefs.db" / "inner"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    eng::LogCapture log;
    auto store = PrefStore::Open(c.file);
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(store->persistent());
    EXPECT_TRUE(log.Contains(c.file.string()));
    store->SetString("still", "works");
    store->EndFrame();
    EXPECT_EQ(store->GetString("still"), "works");
    // A place that can't hold a store is left alone: nothing is renamed, unlike a damaged file.
    EXPECT_TRUE(MovedAside(dir_).empty());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
}

// A forked copy of this process that runs `body`, which reports through the given pipe end, and
// then waits to be killed.
struct Child {
  pid_t pid;
  int report;
};

// The child keeps the pipe's write end and the parent the read end. Each closes the other's, so
// the parent's read ends instead of waiting forever if the child dies without a report. A failed
// pipe or fork shows as a pid of -1.
Child Spawn(const std::function<void(int report)>& body) {
  int fds[2];
  if (pipe(fds) != 0) return {-1, -1};
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    body(fds[1]);
    // The child must never return from here, or the copy would go on running the rest of the
    // tests.
    for (;;) pause();
  }
  close(fds[1]);
  return {pid, fds[0]};
}

// A read may deliver fewer bytes than asked for, so it repeats until the int is full. False means
// an error or that the child's end closed first.
bool ReadReport(int fd, int& value) {
  size_t got = 0;
  auto* bytes = reinterpret_cast<char*>(&value);
  while (got < sizeof value) {
    const ssize_t n = read(fd, bytes + got, sizeof value - got);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

void Report(int fd, int value) {
  [[maybe_unused]] const ssize_t n = write(fd, &value, sizeof value);
}

// Kills the child outright (no destructor gets to flush) and answers whether SIGKILL ended it.
bool Kill(const Child& child) {
  close(child.report);
  kill(child.pid, SIGKILL);
  int status = 0;
  // Waits until the child is gone, so that it no longer holds the database when the parent opens
  // it.
  waitpid(child.pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

TEST_F(PrefStoreTest, ValuesOfAFinishedFrameSurviveAKill) {
  const Child child = Spawn([&](int report) {
    auto store = Open();
    store->SetInt("COIN_COUNT", 42);
    store->SetFloat("CURRENT_TIME", 12.5f);
    store->SetString("INITIAL_BRAND", "3\n1\n4");
    store->EndFrame();
    Report(report, 1);
  });
  // Has to come before Kill: given a pid of -1, kill() signals every process it is allowed to
  // reach.
  ASSERT_GT(child.pid, 0);
  int ready = 0;
  // The result is kept and checked after Kill, so that a missing report doesn't leave the child
  // running.
  const bool reported = ReadReport(child.report, ready);
  ASSERT_TRUE(Kill(child));
  ASSERT_TRUE(reported);

  auto store = Open();
  EXPECT_EQ(store->GetInt("COIN_COUNT"), 42);
  EXPECT_EQ(store->GetFloat("CURRENT_TIME"), 12.5f);
  EXPECT_EQ(store->GetString("INITIAL_BRAND"), "3\n1\n4");
}

// Spans several database pages, so a half-written frame would show.
std::string Padding(int n) {
  // For n = 12 the piece is "12,", and 3334 of them give 10,002 characters. The text depends on n,
  // so a pad from another frame doesn't match.
  const std::string digits = std::to_string(n) + ",";
  std::string pad;
  while (pad.size() < 10000) pad += digits;
  return pad;
}

// Each frame writes four values that all derive from n, so a mix of two frames shows as a
// mismatch. The rounds share one file, and each child counts on from the n that the last one left.
TEST_F(PrefStoreTest, KillsAtRandomMomentsNeverTearAFrame) {
  constexpr int kRounds = 30;
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> delay_us(0, 3000);
  eng::LogCapture log;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    const Child child = Spawn([&](int report) {
      auto store = Open();
      int n = store->GetInt("n");
      for (bool reported = false;; reported = true) {
        ++n;
        store->SetInt("n", n);
        // Widened before multiplying, since n * n would overflow an int from 46,341 on.
        store->SetString("sq", std::to_string(int64_t{n} * n));
        store->SetFloat("half", n / 2.0f);
        store->SetString("pad", Padding(n));
        store->EndFrame();
        // Reports the first finished frame alone, then keeps writing until the kill lands.
        if (!reported) Report(report, n);
      }
    });
    ASSERT_GT(child.pid, 0);
    int first = 0;
    const bool reported = ReadReport(child.report, first);
    if (reported) std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ASSERT_TRUE(Kill(child));
    ASSERT_TRUE(reported);

    auto store = Open();
    const int n = store->GetInt("n", -1);
    // The kill may land in any later frame, so n can be larger than the reported one but never
    // smaller: that frame had ended before it was reported.
    ASSERT_GE(n, first);
    ASSERT_EQ(store->GetString("sq"), std::to_string(int64_t{n} * n));
    ASSERT_EQ(store->GetFloat("half"), n / 2.0f);
    ASSERT_EQ(store->GetString("pad"), Padding(n));
  }
  EXPECT_TRUE(MovedAside(dir_).empty());
  // The streamed front() is evaluated only when the check fails, so it is not called on an empty
  // list.
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

// Name and bytes of every file of the folder but SQLite's journal index ("-shm"), which any
// reader of a journal rebuilds in place.
std::map<std::string, std::string> FilesButTheIndex(const fs::path& dir) {
  // Keyed by name, so two listings compare equal whatever order the folder is read in.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with("-shm")) files[name] = ReadBytes(entry.path());
  }
  return files;
}

TEST_F(PrefStoreTest, AStoreReadOnlyChangesNoFileAndKeepsChangesInMemory) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::map<std::string, int> reads;
    // Whether opening should log the file's path: expected for the damaged file, but not for a
    // missing one.
    bool logged;
  };
  const Case cases[] = {
      {"a closed store",
       [&] {
         auto store = Open();
         store->SetInt("COIN_COUNT", 40);
         store->SetString("INITIAL_BRAND", "3\n1\n4");
       },
       {{"COIN_COUNT", 40}},
       false},
      {"a store whose last frame is still in its journal",
       [&] {
         const Child child = Spawn([&](int report) {
           auto store = Open();
           store->SetInt("COIN_COUNT", 41);
           store->EndFrame();
           Report(report, 1);
         });
         int ready = 0;
         ReadReport(child.report, ready);
         Kill(child);
       },
       {{"COIN_COUNT", 41}},
       false},
      {"no file", [] {}, {{"COIN_COUNT", -1}}, false},
      {"a damaged file", [&] { WriteBytes(file_, std::string(4096, 'x')); }, {{"COIN_COUNT", -1}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    // Taken after the case is arranged and before the store opens, so any difference later comes
    // from the read-only store.
    const auto before = FilesButTheIndex(dir_);
    eng::LogCapture log;
    {
      auto store = PrefStore::OpenReadOnly(file_);
      EXPECT_FALSE(store->persistent());
      for (const auto& [key, value] : c.reads) EXPECT_EQ(store->GetInt(key, -1), value) << key;
      store->SetInt("COIN_COUNT", 99);
      store->EndFrame();
      store->Flush();
      EXPECT_EQ(store->GetInt("COIN_COUNT"), 99);
    }
    // Compared after the store is closed, so a write on closing would show too. It also covers
    // that no file is created where there was none and that a damaged one is not moved aside.
    EXPECT_EQ(FilesButTheIndex(dir_), before);
    EXPECT_EQ(log.Contains(file_.string()), c.logged);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
}

}  // namespace
