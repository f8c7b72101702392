#include "engine/pref_store.h"

#include <sqlite3.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <system_error>

#include "engine/log.h"

namespace eng {
namespace fs = std::filesystem;

namespace sql {
void DbCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
void StmtFinalizer::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
}  // namespace sql

namespace {
using Value = std::variant<int, float, std::string>;

// Stamped into the file header ("MFPS") so that a database of some other program found under
// the store's name is moved aside instead of being taken over.
constexpr int kApplicationId = 0x4D465053;
constexpr const char* kSetApplicationId = "PRAGMA application_id = 1296453715";
// Writers hold the lock only for a commit; waiting longer would stall the frame.
constexpr int kBusyTimeoutMs = 100;
// The journal files that belong to a database file and move with it.
constexpr std::string_view kCompanions[] = {"-wal", "-shm", "-journal"};

enum StoredType : int { kInt = 1, kFloat = 2, kString = 3 };

const char* TypeName(const Value& value) {
  static constexpr const char* kNames[] = {"int", "float", "string"};
  return kNames[value.index()];
}

bool SameValue(const Value& a, const Value& b) {
  if (a.index() != b.index()) return false;
  if (const float* f = std::get_if<float>(&a))
    return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(std::get<float>(b));
  return a == b;
}

bool IsDamage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

fs::path WithSuffix(fs::path path, std::string_view suffix) {
  path += std::string(suffix);
  return path;
}

bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

std::string LocalStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// A free "<name>.damaged-<stamp>[-n]" beside the file, free for its journal files too.
std::optional<fs::path> FreeDamagedName(const fs::path& file) {
  const std::string base = ".damaged-" + LocalStamp();
  for (int n = 0; n < 1000; ++n) {
    const fs::path target = WithSuffix(file, n == 0 ? base : base + "-" + std::to_string(n));
    bool taken = Exists(target);
    for (std::string_view companion : kCompanions) taken = taken || Exists(WithSuffix(target, companion));
    if (!taken) return target;
  }
  return std::nullopt;
}

// Renames the file and its journal files out of the way (a stale journal left beside a fresh
// file would be replayed into it). Answers the new name, or nothing with `error` filled.
std::optional<fs::path> MoveAside(const fs::path& file, std::string& error) {
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    error = "not a regular file";
    return std::nullopt;
  }
  const std::optional<fs::path> target = FreeDamagedName(file);
  if (!target) {
    error = "no free name to move it to";
    return std::nullopt;
  }
  fs::rename(file, *target, ec);
  if (ec) {
    error = ec.message();
    return std::nullopt;
  }
  for (std::string_view companion : kCompanions) {
    const fs::path from = WithSuffix(file, companion);
    if (!Exists(from)) continue;
    fs::rename(from, WithSuffix(*target, companion), ec);
    if (ec) {
      error = "cannot move " + from.string() + ": " + ec.message();
      return std::nullopt;
    }
  }
  return target;
}

sql::Stmt Prepare(sqlite3* db, const char* text) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v3(db, text, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
  return sql::Stmt(statement);
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(statement, column)));
}

struct Answer {
  int rc = SQLITE_OK;
  std::string first;  // first column of the first row
  std::string error;
};

// Runs one fixed statement to its end.
Answer Run(sqlite3* db, const char* text) {
  Answer answer;
  const sql::Stmt statement = Prepare(db, text);
  if (!statement) {
    answer.rc = sqlite3_extended_errcode(db);
    answer.error = sqlite3_errmsg(db);
    return answer;
  }
  bool first_row = true;
  int rc;
  while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
    if (first_row) answer.first = ColumnText(statement.get(), 0);
    first_row = false;
  }
  if (rc != SQLITE_DONE) {
    answer.rc = rc;
    answer.error = sqlite3_errmsg(db);
  }
  return answer;
}

// The value of a loaded row, or nothing when the row does not hold a value of its type.
std::optional<Value> ReadValue(sqlite3_stmt* row) {
  const int storage = sqlite3_column_type(row, 2);
  switch (sqlite3_column_int(row, 1)) {
    case kInt: {
      if (storage != SQLITE_INTEGER) return std::nullopt;
      const sqlite3_int64 v = sqlite3_column_int64(row, 2);
      if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
      return Value(static_cast<int>(v));
    }
    case kFloat:
      // The database keeps a NaN as NULL.
      if (storage == SQLITE_NULL) return Value(std::numeric_limits<float>::quiet_NaN());
      if (storage != SQLITE_FLOAT && storage != SQLITE_INTEGER) return std::nullopt;
      return Value(static_cast<float>(sqlite3_column_double(row, 2)));
    case kString:
      if (storage != SQLITE_TEXT) return std::nullopt;
      return Value(ColumnText(row, 2));
    default:
      return std::nullopt;
  }
}

void Bind(sqlite3_stmt* statement, const Value& value) {
  if (const int* i = std::get_if<int>(&value)) {
    sqlite3_bind_int(statement, 2, kInt);
    sqlite3_bind_int(statement, 3, *i);
  } else if (const float* f = std::get_if<float>(&value)) {
    sqlite3_bind_int(statement, 2, kFloat);
    sqlite3_bind_double(statement, 3, *f);
  } else {
    const std::string& s = std::get<std::string>(value);
    sqlite3_bind_int(statement, 2, kString);
    sqlite3_bind_text64(statement, 3, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
  }
}

// Checks that the opened file is a sound database and this store's (or still empty, then
// `fresh` is set). A failure answers SQLITE_CORRUPT for a file that is not a store of ours.
Answer Inspect(sqlite3* db, bool& fresh) {
  const Answer check = Run(db, "PRAGMA quick_check");
  if (check.rc != SQLITE_OK) return check;
  if (check.first != "ok") return {SQLITE_CORRUPT, {}, check.first};
  const Answer id = Run(db, "PRAGMA application_id");
  if (id.rc != SQLITE_OK) return id;
  const Answer tables = Run(db, "SELECT count(*) FROM sqlite_schema");
  if (tables.rc != SQLITE_OK) return tables;
  fresh = tables.first == "0";
  if (!fresh && id.first != std::to_string(kApplicationId)) return {SQLITE_CORRUPT, {}, "a database of another kind"};
  return {};
}

// Sets the journal up, and lays out the table in a fresh file.
Answer Configure(sqlite3* db, bool fresh, const fs::path& file) {
  // A commit in the write-ahead log is one append, so a frame lands whole or not at all.
  // synchronous=NORMAL leaves the append in the system's file cache without waiting for the
  // disk: a killed or crashed process loses nothing that was committed, and only a power cut
  // can drop the last few frames (never tear one). Waiting for the disk on every frame that
  // changed a value (FULL) would stall the frame for that guard alone.
  const Answer mode = Run(db, "PRAGMA journal_mode=WAL");
  if (mode.rc != SQLITE_OK) return mode;
  if (mode.first != "wal")
    LogWarn("PrefStore: " + file.string() + " keeps a " + mode.first + " journal; writes stay atomic but slower");
  if (const Answer sync = Run(db, "PRAGMA synchronous=NORMAL"); sync.rc != SQLITE_OK) return sync;
  if (!fresh) return {};
  for (const char* step : {"BEGIN IMMEDIATE", kSetApplicationId,
                           "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)",
                           "COMMIT"}) {
    if (const Answer a = Run(db, step); a.rc != SQLITE_OK) return a;
  }
  return {};
}

// The "file:" name of `file` with SQLite's immutable flag: read as a file nothing else changes,
// so no index file is made beside it.
std::string ImmutableUri(const fs::path& file) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const unsigned char c : file.string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri.push_back(static_cast<char>(c));
    } else {
      uri += {'%', kHex[c >> 4], kHex[c & 15]};
    }
  }
  return uri + "?mode=ro&immutable=1";
}

// A read-only connection to `file`, or null with `error` filled. Without a journal beside it
// the file alone holds every value and is read as immutable, which makes no file; a journal
// left by a killed run is read through a plain read-only connection, which needs the journal's
// index and falls back to the file alone (`stale` set) where the index cannot be made.
sql::Db OpenForReading(const fs::path& file, bool& stale, std::string& error) {
  const bool journal = Exists(WithSuffix(file, "-wal"));
  for (const bool immutable : {false, true}) {
    if (!immutable && !journal) continue;
    sqlite3* raw = nullptr;
    const std::string name = immutable ? ImmutableUri(file) : file.string();
    const int flags = SQLITE_OPEN_READONLY | (immutable ? SQLITE_OPEN_URI : 0);
    const int rc = sqlite3_open_v2(name.c_str(), &raw, flags, nullptr);
    sql::Db db(raw);
    if (rc != SQLITE_OK) {
      error = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
      continue;
    }
    sqlite3_extended_result_codes(db.get(), 1);
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    // The journal's index is opened at the first read, so a read tells whether this one works.
    const Answer probe = Run(db.get(), "PRAGMA schema_version");
    if (probe.rc != SQLITE_OK && !IsDamage(probe.rc)) {
      error = probe.error;
      continue;
    }
    stale = immutable && journal;
    return db;
  }
  return nullptr;
}

std::string Quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  out.append(text);
  out.push_back('"');
  return out;
}
}  // namespace

std::unique_ptr<PrefStore> PrefStore::InMemory() { return std::unique_ptr<PrefStore>(new PrefStore({})); }

std::unique_ptr<PrefStore> PrefStore::Open(const fs::path& file) {
  std::unique_ptr<PrefStore> store(new PrefStore(file));
  const std::string name = file.string();
  std::error_code ec;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  if (ec) {
    LogError("PrefStore: cannot create the folder of " + name + " (" + ec.message() +
             "); keeping preferences in memory only, and nothing will be saved");
    return store;
  }
  std::string reason;
  Outcome outcome = store->TryOpen(reason);
  if (outcome == Outcome::kDamaged) {
    store->cache_.clear();
    std::string error;
    const std::optional<fs::path> aside = MoveAside(file, error);
    if (!aside) {
      LogError("PrefStore: " + name + " is damaged (" + reason + ") and cannot be moved aside (" + error +
               "); keeping preferences in memory only, and nothing will be saved");
      return store;
    }
    LogError("PrefStore: " + name + " is damaged (" + reason + "); moved it to " + aside->string() +
             " and started a fresh store");
    outcome = store->TryOpen(reason);
  }
  if (outcome != Outcome::kOk) {
    LogError("PrefStore: cannot write " + name + " (" + reason + "); reading what it holds, and nothing will be saved");
    store->cache_.clear();
    store->LoadReadOnly();
  }
  return store;
}

std::unique_ptr<PrefStore> PrefStore::OpenReadOnly(const fs::path& file) {
  std::unique_ptr<PrefStore> store(new PrefStore(file));
  store->LoadReadOnly();
  return store;
}

void PrefStore::LoadReadOnly() {
  const std::string name = file_.string();
  std::error_code ec;
  if (!fs::exists(file_, ec)) {
    if (ec) LogError("PrefStore: cannot read " + name + " (" + ec.message() + "); starting from the defaults");
    return;
  }
  bool stale = false;
  std::string error;
  const sql::Db db = OpenForReading(file_, stale, error);
  if (!db) {
    LogError("PrefStore: cannot read " + name + " (" + error + "); starting from the defaults");
    return;
  }
  if (stale)
    LogWarn("PrefStore: the journal beside " + name + " cannot be read here; the latest changes in it are not seen");
  bool fresh = false;
  if (const Answer a = Inspect(db.get(), fresh); a.rc != SQLITE_OK) {
    LogError("PrefStore: " + name + " cannot be read (" + a.error + "); it is left as it is and the defaults are used");
    return;
  }
  if (fresh) return;
  std::string reason;
  if (Load(db.get(), reason) != Outcome::kOk) {
    cache_.clear();
    LogError("PrefStore: " + name + " cannot be read (" + reason + "); it is left as it is and the defaults are used");
  }
}

PrefStore::Outcome PrefStore::TryOpen(std::string& reason) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file_.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  sql::Db db(raw);
  const auto failed = [&reason](int code, const std::string& error) {
    reason = error;
    return IsDamage(code) ? Outcome::kDamaged : Outcome::kUnavailable;
  };
  if (rc != SQLITE_OK) return failed(rc, raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
  sqlite3_extended_result_codes(db.get(), 1);
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);

  bool fresh = false;
  if (const Answer a = Inspect(db.get(), fresh); a.rc != SQLITE_OK) return failed(a.rc, a.error);
  if (sqlite3_db_readonly(db.get(), "main") == 1) {
    if (!fresh) Load(db.get(), reason);
    reason = "the file is read-only";
    return Outcome::kReadOnly;
  }
  if (const Answer a = Configure(db.get(), fresh, file_); a.rc != SQLITE_OK) return failed(a.rc, a.error);
  if (const Outcome loaded = Load(db.get(), reason); loaded != Outcome::kOk) return loaded;
  if (!PrepareWrites(db.get())) return failed(SQLITE_CORRUPT, sqlite3_errmsg(db.get()));
  db_ = std::move(db);
  return Outcome::kOk;
}

bool PrefStore::PrepareWrites(sqlite3* db) {
  begin_ = Prepare(db, "BEGIN IMMEDIATE");
  commit_ = Prepare(db, "COMMIT");
  rollback_ = Prepare(db, "ROLLBACK");
  upsert_ = Prepare(db, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, ?2, ?3)");
  erase_ = Prepare(db, "DELETE FROM prefs WHERE key = ?1");
  erase_all_ = Prepare(db, "DELETE FROM prefs");
  sql::Stmt* statements[] = {&begin_, &commit_, &rollback_, &upsert_, &erase_, &erase_all_};
  for (const sql::Stmt* s : statements) {
    if (*s) continue;
    for (sql::Stmt* t : statements) t->reset();
    return false;
  }
  return true;
}

PrefStore::Outcome PrefStore::Load(sqlite3* db, std::string& reason) {
  const sql::Stmt select = Prepare(db, "SELECT key, type, value FROM prefs");
  if (!select) {
    reason = sqlite3_errmsg(db);
    return Outcome::kDamaged;
  }
  int rc;
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    const std::string key = ColumnText(select.get(), 0);
    std::optional<Value> value = ReadValue(select.get());
    if (!value) {
      LogError("PrefStore: " + file_.string() + ": key " + Quoted(key) +
               " holds no readable value; it is ignored and kept in the file");
      continue;
    }
    cache_.insert_or_assign(key, std::move(*value));
  }
  if (rc == SQLITE_DONE) return Outcome::kOk;
  reason = sqlite3_errmsg(db);
  return IsDamage(rc) ? Outcome::kDamaged : Outcome::kUnavailable;
}

PrefStore::~PrefStore() { Flush(); }

template <typename T>
const T* PrefStore::Find(std::string_view key, const char* wanted) const {
  const auto it = cache_.find(key);
  if (it == cache_.end()) return nullptr;
  if (const T* value = std::get_if<T>(&it->second)) return value;
  if (mismatch_logged_.emplace(key).second)
    LogDebug("PrefStore: key " + Quoted(key) + " holds a " + TypeName(it->second) + ", read as " + wanted +
             "; answering the default");
  return nullptr;
}

int PrefStore::GetInt(std::string_view key, int fallback) const {
  const int* value = Find<int>(key, "int");
  return value ? *value : fallback;
}

float PrefStore::GetFloat(std::string_view key, float fallback) const {
  const float* value = Find<float>(key, "float");
  return value ? *value : fallback;
}

std::string PrefStore::GetString(std::string_view key, std::string_view fallback) const {
  const std::string* value = Find<std::string>(key, "string");
  return value ? *value : std::string(fallback);
}

void PrefStore::SetInt(std::string_view key, int value) { Put(key, Value(value)); }
void PrefStore::SetFloat(std::string_view key, float value) { Put(key, Value(value)); }
void PrefStore::SetString(std::string_view key, std::string_view value) { Put(key, Value(std::string(value))); }

bool PrefStore::HasKey(std::string_view key) const { return cache_.find(key) != cache_.end(); }

void PrefStore::Put(std::string_view key, Value value) {
  const auto it = cache_.find(key);
  if (it != cache_.end() && SameValue(it->second, value)) return;
  if (db_) pending_.insert_or_assign(std::string(key), value);
  cache_.insert_or_assign(std::string(key), std::move(value));
}

void PrefStore::DeleteKey(std::string_view key) {
  const auto it = cache_.find(key);
  if (it == cache_.end()) return;
  cache_.erase(it);
  if (db_) pending_.insert_or_assign(std::string(key), std::nullopt);
}

void PrefStore::DeleteAll() {
  cache_.clear();
  pending_.clear();
  pending_erase_all_ = db_ != nullptr;
}

void PrefStore::EndFrame() { Flush(); }

void PrefStore::Flush() {
  if (!db_ || (pending_.empty() && !pending_erase_all_)) return;
  if (Commit()) {
    pending_.clear();
    pending_erase_all_ = false;
    if (write_failing_) LogInfo("PrefStore: " + file_.string() + " is written again");
    write_failing_ = false;
    return;
  }
  if (!write_failing_)
    LogError("PrefStore: cannot write " + file_.string() + " (" + last_error_ + "); the changes stay queued");
  write_failing_ = true;
}

bool PrefStore::Commit() {
  if (!Step(begin_.get())) return false;
  bool ok = !pending_erase_all_ || Step(erase_all_.get());
  for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) ok = WriteChange(it->first, it->second);
  if (ok && Step(commit_.get())) return true;
  if (!sqlite3_get_autocommit(db_.get())) {
    const std::string error = last_error_;
    Step(rollback_.get());
    last_error_ = error;
  }
  return false;
}

bool PrefStore::WriteChange(const std::string& key, const std::optional<Value>& change) {
  sqlite3_stmt* statement = change ? upsert_.get() : erase_.get();
  sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
  if (change) Bind(statement, *change);
  return Step(statement);
}

bool PrefStore::Step(sqlite3_stmt* statement) {
  const int rc = sqlite3_step(statement);
  const bool ok = rc == SQLITE_DONE || rc == SQLITE_ROW;
  if (!ok) last_error_ = sqlite3_errmsg(db_.get());
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  return ok;
}

}  // namespace eng
