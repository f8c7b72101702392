#pragma once
// The persistent key-value preference store: int, float and string values by key, kept in one
// SQLite file. Reads come from a cache loaded at open; writes change the cache at once and reach
// the file at the end of the frame, all of a frame's changes in one transaction, so a crash or a
// kill loses at most the frame in progress and never leaves half a frame behind.
// Main thread only.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace eng {

// Owning handles of a database connection and of a prepared statement.
namespace sql {
struct DbCloser { void operator()(sqlite3* db) const; };
struct StmtFinalizer { void operator()(sqlite3_stmt* statement) const; };
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFinalizer>;
}  // namespace sql

class PrefStore {
 public:
  // Opens the store in `file`, creating the file (and its folder) when missing. A file that is
  // not a store or is damaged is renamed to "<name>.damaged-<timestamp>" (never overwritten or
  // deleted), logged as an error naming it, and a fresh store starts in its place. When the file
  // cannot be written, that is logged once and the store reads it as OpenReadOnly does and runs
  // in memory only, so the game still runs on what was stored. Never answers null.
  static std::unique_ptr<PrefStore> Open(const std::filesystem::path& file);
  // Reads the store in `file` without writing it, for a folder the game may not write: no file
  // or folder is made, and nothing is changed but SQLite's journal index where a killed run left
  // its journal behind. The values live in memory from then on. A missing file reads as empty; a
  // damaged or unreadable one is logged and left as it is.
  static std::unique_ptr<PrefStore> OpenReadOnly(const std::filesystem::path& file);
  // A store that keeps its values in memory only (nothing reaches a file).
  static std::unique_ptr<PrefStore> InMemory();

  // Flushes the queued changes.
  ~PrefStore();
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  // The value stored under `key`, or `fallback` when the key is missing or holds another type
  // (the type mismatch is logged once per key, at debug level).
  int GetInt(std::string_view key, int fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view fallback = {}) const;

  // Stores the value under `key`, replacing whatever the key held (of any type). Readable at
  // once; written to the file at the next EndFrame or Flush.
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  // Whether `key` holds a value of any type.
  bool HasKey(std::string_view key) const;
  // Removes `key`; queued like a write.
  void DeleteKey(std::string_view key);
  // Removes every key; queued like a write.
  void DeleteAll();

  // Writes the frame's queued changes in one transaction; does nothing when nothing changed.
  // A failed write is logged and its changes stay queued for the next call.
  void EndFrame();
  // Writes the queued changes now, the same way.
  void Flush();

  // Whether changes reach a file (false when the store fell back to memory).
  bool persistent() const { return db_ != nullptr; }

 private:
  using Value = std::variant<int, float, std::string>;
  enum class Outcome { kOk, kDamaged, kUnavailable, kReadOnly };

  explicit PrefStore(std::filesystem::path file) : file_(std::move(file)) {}

  Outcome TryOpen(std::string& reason);
  // Fills the cache from the file through a read-only connection, closed again at once.
  void LoadReadOnly();
  Outcome Load(sqlite3* db, std::string& reason);
  bool PrepareWrites(sqlite3* db);
  template <typename T>
  const T* Find(std::string_view key, const char* wanted) const;
  void Put(std::string_view key, Value value);
  bool Commit();
  bool WriteChange(const std::string& key, const std::optional<Value>& change);
  bool Step(sqlite3_stmt* statement);

  std::filesystem::path file_;
  sql::Db db_;
  sql::Stmt begin_, commit_, rollback_, upsert_, erase_, erase_all_;
  std::string last_error_;

  std::map<std::string, Value, std::less<>> cache_;
  // Latest change per key since the last commit; an empty optional removes the key.
  std::map<std::string, std::optional<Value>, std::less<>> pending_;
  bool pending_erase_all_ = false;
  bool write_failing_ = false;
  mutable std::set<std::string, std::less<>> mismatch_logged_;
};

}  // namespace eng
