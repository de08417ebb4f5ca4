#include "platform/prefs/SqlitePrefStore.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/core/FilePath.h"
#include "platform/core/Log.h"
#include "platform/prefs/MemoryPrefStore.h"

namespace platform::prefs {
namespace {

namespace fs = std::filesystem;
using platform::core::Log;

// Keys are the only way in, so the key itself orders the rows: one b-tree to update per write
// instead of a table plus its key index.
constexpr std::string_view kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) "
    "WITHOUT ROWID";
// Rows per upsert statement. Stepping a statement costs about as much as the row itself, so a
// full frame goes out in batches; the rest fills the smaller statements.
constexpr std::array<int, 3> kUpsertRows = {64, 8, 1};
// Every SQLite database begins with these 16 bytes.
constexpr std::string_view kSqliteHeader{"SQLite format 3\0", 16};
// Waiting on a lock is fine while opening and closing; during play a locked commit is retried
// next frame instead of stalling this one.
constexpr int kOpenCloseBusyTimeoutMs = 1000;
constexpr std::array<std::string_view, 3> kCompanionSuffixes = {"-wal", "-shm", "-journal"};
constexpr int kMaxKeptAside = 1000;

using core::Error;
using core::Result;
using core::Status;
using Opened = Result<std::unique_ptr<PrefStore>>;

// What a look at a file finds: usable (true when it already holds a prefs table), or why not.
// An error whose SQLite code IsAccessProblem means the file cannot be got at now; any other, that
// the file itself is bad.
using Verdict = Result<bool>;

// SQLite's last error on `db`, with its code.
Error SqlError(sqlite3* db, int code) { return {sqlite3_errmsg(db), {}, code}; }

std::string Quoted(const fs::path& path) {
  // Built by appending: g++ 12 warns falsely (-Wrestrict) on "'" + std::string at -O3.
  std::string quoted(1, '\'');
  quoted += path.string();
  quoted += '\'';
  return quoted;
}

fs::path WithSuffix(fs::path path, std::string_view suffix) {
  path += suffix;
  return path;
}

bool Exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

bool IsEmptyOrMissing(const fs::path& path) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  return ec ? !Exists(path) : size == 0;
}

// Only looks: a file that cannot be read is left for SQLite to judge.
bool IsSqliteOrEmpty(const fs::path& path) {
  if (IsEmptyOrMissing(path)) return true;
  std::ifstream file(path, std::ios::binary);
  if (!file) return true;
  std::string header(kSqliteHeader.size(), '\0');
  file.read(header.data(), static_cast<std::streamsize>(header.size()));
  return header == kSqliteHeader;
}

template <typename Parts>
std::string Join(const Parts& parts) {
  std::string joined;
  for (std::string_view part : parts) {
    if (!joined.empty()) joined += ", ";
    joined += part;
  }
  return joined;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// How SQLite treats what a column holds, from its declared type.
enum class Affinity { kInteger, kText, kBlob, kReal, kNumeric };

Affinity AffinityOf(std::string_view declared_upper) {
  const auto has = [&](std::string_view part) {
    return declared_upper.find(part) != std::string_view::npos;
  };
  if (has("INT")) return Affinity::kInteger;
  if (has("CHAR") || has("CLOB") || has("TEXT")) return Affinity::kText;
  if (has("BLOB") || declared_upper.empty()) return Affinity::kBlob;
  if (has("REAL") || has("FLOA") || has("DOUB")) return Affinity::kReal;
  return Affinity::kNumeric;
}

// A key column must give back any text as text, a value column an integer as an integer;
// otherwise what the game writes would not read back.
bool HoldsTextKeys(std::string_view type) {
  const Affinity affinity = AffinityOf(type);
  return affinity == Affinity::kText || affinity == Affinity::kBlob;
}

bool HoldsIntegerValues(std::string_view type) {
  const Affinity affinity = AffinityOf(type);
  return affinity == Affinity::kInteger || affinity == Affinity::kNumeric ||
         affinity == Affinity::kBlob;
}

// Integrity reports run over many lines; the log wants one.
std::string OneLine(std::string_view text) {
  constexpr std::size_t kMaxLength = 160;
  std::string line;
  for (char c : text.substr(0, kMaxLength)) {
    if (c == '\n') {
      line += "; ";
    } else {
      line += c;
    }
  }
  if (text.size() > kMaxLength) line += "...";
  return line;
}

// URI file names are enabled in common builds, so a relative "file:x" or ":memory:" would not
// name a file on disk.
std::string SqliteName(const fs::path& path) {
  return path.is_relative() ? (fs::path(".") / path).string() : path.string();
}

std::string ColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  if (text == nullptr) return {};
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

int StepAndReset(sqlite3_stmt* statement) {
  const int rc = sqlite3_step(statement);
  sqlite3_reset(statement);
  return rc;
}

void BindRow(sqlite3_stmt* statement, int row, const PendingWrite& write) {
  // The key string outlives the step, so SQLite need not copy it.
  sqlite3_bind_text(statement, 2 * row + 1, write.key.data(), static_cast<int>(write.key.size()),
                    SQLITE_STATIC);
  sqlite3_bind_int(statement, 2 * row + 2, write.value);
}

std::string UpsertSql(int rows) {
  std::string sql = "INSERT INTO prefs(key, value) VALUES (?, ?)";
  for (int row = 1; row < rows; ++row) sql += ", (?, ?)";
  return sql + " ON CONFLICT(key) DO UPDATE SET value = excluded.value";
}

SqliteStatement Prepare(sqlite3* db, std::string_view sql) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                     &statement, nullptr);
  return SqliteStatement(statement);
}

// Runs `sql`, handing each result row to `on_row`.
template <typename OnRow>
Status Query(sqlite3* db, std::string_view sql, OnRow&& on_row) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  const SqliteStatement statement(raw);
  if (rc != SQLITE_OK) return SqlError(db, rc);
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) on_row(raw);
  if (rc != SQLITE_DONE) return SqlError(db, rc);
  return {};
}

Status Execute(sqlite3* db, std::string_view sql) {
  return Query(db, sql, [](sqlite3_stmt*) {});
}

// Codes meaning "cannot get at the file now", as opposed to "the file is bad". When in doubt
// the file stays where it is.
bool IsAccessProblem(int code) {
  switch (code & 0xff) {
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_AUTH:
    case SQLITE_INTERRUPT:
    case SQLITE_NOLFS:
      return true;
    default:
      return false;
  }
}

// Codes of a write the disk refused (no space, an I/O error), as opposed to one we may not do:
// the player chose a write-protected save, but nobody chose to lose a session's progress.
bool IsWriteFailure(int code) {
  return (code & 0xff) == SQLITE_FULL || (code & 0xff) == SQLITE_IOERR;
}

// Checks made before SQLite reads the file.
Verdict DiagnoseFile(const fs::path& path) {
  const fs::path wal = WithSuffix(path, "-wal");
  // SQLite deletes a log it finds beside an empty database, and that log may be the only copy
  // of the progress.
  if (IsEmptyOrMissing(path) && !IsEmptyOrMissing(wal)) {
    return Error{"it is empty or missing, but a write-ahead log was left beside it"};
  }
  if (!IsSqliteOrEmpty(path)) return Error{"it is not a SQLite database"};
  return false;
}

// Any prefs table with key and value columns that can hold text keys and integer values will
// do; other columns, constraints and the column order are the file's own business.
Verdict DiagnoseColumns(sqlite3* db) {
  std::vector<std::string> described;
  std::string key_type;
  std::string value_type;
  bool has_key = false;
  bool has_value = false;
  const Status result = Query(db, "PRAGMA table_info(prefs)", [&](sqlite3_stmt* row) {
    const std::string name = Lower(ColumnText(row, 1));
    const std::string type = Upper(ColumnText(row, 2));
    described.push_back(type.empty() ? name : name + " " + type);
    if (name == "key") {
      has_key = true;
      key_type = type;
    } else if (name == "value") {
      has_value = true;
      value_type = type;
    }
  });
  if (!result) return result.error();
  if (!has_key || !has_value) {
    return Error{"its prefs table has the columns (" + Join(described) + "), not key and value"};
  }
  if (!HoldsTextKeys(key_type) || !HoldsIntegerValues(value_type)) {
    return Error{"its prefs table declares key " + (key_type.empty() ? "untyped" : key_type) +
                 " and value " + (value_type.empty() ? "untyped" : value_type) +
                 ", which cannot hold text keys and integer values"};
  }
  return true;
}

Verdict DiagnoseDatabase(sqlite3* db) {
  std::string check;
  // The full check, not the quick one: only it finds an index out of step with its table, and on
  // a save of a few pages it costs a few tens of microseconds more at start.
  Status result = Query(db, "PRAGMA integrity_check", [&](sqlite3_stmt* row) {
    if (check.empty()) check = ColumnText(row, 0);
  });
  if (!result) {
    if (IsAccessProblem(result.error().code)) return result.error();
    // The full check may stop at the damage instead of reporting it.
    check = result.error().message;
  }
  if (check != "ok") return Error{"it failed its integrity check: " + OneLine(check)};

  std::vector<std::string> tables;
  result = Query(db, "SELECT name FROM sqlite_schema WHERE type = 'table'", [&](sqlite3_stmt* row) {
    std::string name = ColumnText(row, 0);
    if (!name.starts_with("sqlite_")) tables.push_back(std::move(name));
  });
  if (!result) return result.error();
  if (tables.empty()) return false;
  if (std::none_of(tables.begin(), tables.end(),
                   [](const std::string& name) { return Lower(name) == "prefs"; })) {
    return Error{"it is another program's database, with tables " + Join(tables)};
  }
  return DiagnoseColumns(db);
}

// Renames the file and its companions to the first "<name>.damaged-N" whose names are all free.
Result<fs::path> KeepAside(const fs::path& path) {
  for (int n = 1; n <= kMaxKeptAside; ++n) {
    const fs::path target = WithSuffix(path, ".damaged-" + std::to_string(n));
    bool taken = Exists(target);
    for (std::string_view suffix : kCompanionSuffixes) {
      taken = taken || Exists(WithSuffix(target, suffix));
    }
    if (taken) continue;

    std::error_code ec;
    // Companions first: a log left at the original name would be replayed into the fresh file.
    for (std::string_view suffix : kCompanionSuffixes) {
      const fs::path from = WithSuffix(path, suffix);
      if (!Exists(from)) continue;
      fs::rename(from, WithSuffix(target, suffix), ec);
      if (ec) return Error{"renaming " + Quoted(from) + " failed: " + ec.message()};
    }
    if (Exists(path)) {
      fs::rename(path, target, ec);
      if (ec) return Error{"renaming it failed: " + ec.message()};
    }
    return target;
  }
  return Error{"every name up to .damaged-" + std::to_string(kMaxKeptAside) + " is taken"};
}

// A file that will not change on disk needs no locks, log or index to be read.
std::string ImmutableUri(const fs::path& path) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  std::string uri = "file:";
  for (const char c : (ec ? path : absolute).string()) {
    if (c == '%' || c == '?' || c == '#') {
      constexpr std::string_view kHex = "0123456789ABCDEF";
      const auto byte = static_cast<unsigned char>(c);
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 0xf];
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

Result<SqliteDatabase> OpenSqlite(const std::string& name, int flags) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(name.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  SqliteDatabase db(raw);  // SQLite hands out a handle even when opening fails
  if (rc != SQLITE_OK) {
    return Error{raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc), {}, rc};
  }
  return db;
}

Result<SqliteDatabase> OpenDatabase(const fs::path& path, bool read_only) {
  Result<SqliteDatabase> db =
      OpenSqlite(SqliteName(path),
                 read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  // SQLite quietly opens a write-protected file read-only, and reading it would still leave
  // a log and its index beside it; without a log to replay, reading it as it stands is enough.
  if (db && sqlite3_db_readonly(db->get(), "main") == 1 &&
      IsEmptyOrMissing(WithSuffix(path, "-wal"))) {
    db = OpenSqlite(ImmutableUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
  }
  if (!db) return db;
  sqlite3_busy_timeout(db->get(), kOpenCloseBusyTimeoutMs);
  // Looking at a damaged file must not change it, so no checkpoint into it on close.
  sqlite3_db_config(db->get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  return db;
}

Status Initialise(sqlite3* db, const fs::path& path, bool rollback_journal) {
  const std::string wanted = rollback_journal ? "delete" : "wal";
  std::string mode;
  Status result = Query(db, ("PRAGMA journal_mode=" + wanted).c_str(),
                        [&](sqlite3_stmt* row) { mode = ColumnText(row, 0); });
  if (!result) return result;
  if (mode != wanted) {
    Log::Warning("prefs: " + Quoted(path) + " stays in journal mode '" + mode +
                 "'; saving still works, more slowly");
  }
  result = Execute(db, "PRAGMA synchronous=FULL");
  if (!result) return result;
  return Execute(db, kCreateTable);
}

std::string DescribeValue(sqlite3_stmt* row, int column) {
  switch (sqlite3_column_type(row, column)) {
    case SQLITE_INTEGER:
      return "the integer " + std::to_string(sqlite3_column_int64(row, column));
    case SQLITE_FLOAT:
      return "the number " + ColumnText(row, column);
    case SQLITE_TEXT:
      return "the text '" + ColumnText(row, column).substr(0, 40) + "'";
    case SQLITE_BLOB:
      return std::to_string(sqlite3_column_bytes(row, column)) + " bytes of data";
    default:
      return "no value";
  }
}

Status LoadValues(sqlite3* db, const fs::path& path, PrefValues& values) {
  return Query(db, "SELECT key, value FROM prefs", [&](sqlite3_stmt* row) {
    // A key the game cannot name is never read or written; the row stays as it is.
    if (sqlite3_column_type(row, 0) != SQLITE_TEXT) {
      Log::Warning("prefs: a row in " + Quoted(path) + " has " + DescribeValue(row, 0) +
                   " as its key, not text; skipping it");
      return;
    }
    std::string key = ColumnText(row, 0);
    if (sqlite3_column_type(row, 1) == SQLITE_INTEGER) {
      const std::int64_t value = sqlite3_column_int64(row, 1);
      if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
        values.emplace(std::move(key), static_cast<int>(value));
        return;
      }
    }
    // The row stays as it is: a later SetInt replaces it, and nothing else is lost.
    Log::Warning("prefs: key '" + key + "' in " + Quoted(path) + " holds " + DescribeValue(row, 1) +
                 ", not a 32-bit integer; reading it as absent");
  });
}

Opened Refused(std::string error) { return Error{std::move(error)}; }

// At the default place the player has no other save to turn to: play on without saving. A
// path the player named is theirs to fix, and playing on would throw that session away.
Opened Fallback(const fs::path& path, std::string_view reason, PathOrigin origin,
                bool write_failed = false) {
  if (origin == PathOrigin::kNamedByUser) {
    return Refused("cannot keep the save in " + Quoted(path) + " (" + std::string(reason) + ")");
  }
  Log::Error("prefs: cannot use " + Quoted(path) + " (" + std::string(reason) +
             "); progress will not be saved this session");
  return Opened(std::make_unique<MemoryPrefStore>(
      PrefValues{}, write_failed ? Quoted(path) + ": " + std::string(reason) : std::string()));
}

// A save that cannot be written still holds the player's progress: play on it, in memory. With
// a `write_failure` the disk refused what it should have taken, and the result says so.
Opened PlayWithoutSaving(sqlite3* db, const fs::path& path, bool has_table, PathOrigin origin,
                         std::string_view write_failure = {}) {
  PrefValues stored;
  if (has_table) {
    if (const Status loaded = LoadValues(db, path, stored); !loaded) {
      return Fallback(path, loaded.error().message, origin, !write_failure.empty());
    }
  }
  if (write_failure.empty()) {
    Log::Error("prefs: " + Quoted(path) +
               " can be read but not written; playing on the progress it holds, but nothing will "
               "be saved this session");
    return Opened(std::make_unique<MemoryPrefStore>(std::move(stored)));
  }
  Log::Error("prefs: writing " + Quoted(path) + " failed (" + std::string(write_failure) +
             "); playing on the progress it holds, but progress will not be saved this session");
  return Opened(std::make_unique<MemoryPrefStore>(
      std::move(stored), Quoted(path) + ": " + std::string(write_failure)));
}

std::optional<Opened> PlayFrom(const fs::path& file, const fs::path& path, bool read_only,
                               PathOrigin origin, std::string_view write_failure) {
  const Result<SqliteDatabase> reader = OpenDatabase(file, read_only);
  if (!reader) return std::nullopt;
  const Verdict verdict = DiagnoseDatabase(reader->get());
  if (!verdict || !verdict.value()) return std::nullopt;
  return PlayWithoutSaving(reader->get(), path, true, origin, write_failure);
}

// SQLite replays a write-ahead log only where it may make the log's index; in a folder we may
// not write to, a copy of the file and its log elsewhere still gives the progress.
std::optional<Opened> PlayFromCopy(const fs::path& path, PathOrigin origin,
                                   std::string_view write_failure) {
  std::error_code ec;
  const fs::path wal = WithSuffix(path, "-wal");
  if (IsEmptyOrMissing(wal)) return std::nullopt;
  const fs::path folder = fs::temp_directory_path(ec) /
                          ("merge_battle_read_" + std::to_string(static_cast<long>(getpid())));
  if (ec || !fs::create_directories(folder, ec)) return std::nullopt;
  const fs::path copy = folder / "save.db";
  std::optional<Opened> played;
  if (fs::copy_file(path, copy, ec) && fs::copy_file(wal, WithSuffix(copy, "-wal"), ec)) {
    played = PlayFrom(copy, path, false, origin, write_failure);
  }
  fs::remove_all(folder, ec);
  return played;
}

// A save in a folder we may not write to can often still be read, though SQLite could not set
// it up for writing: play on the progress it holds.
std::optional<Opened> TryPlayReadOnly(const fs::path& path, PathOrigin origin,
                                      std::string_view write_failure) {
  if (auto played = PlayFrom(path, path, true, origin, write_failure)) return played;
  return PlayFromCopy(path, origin, write_failure);
}

Opened InUse(const fs::path& path) {
  return Refused("the save " + Quoted(path) +
                 " is in use by another running game; close that game first");
}

}  // namespace

Opened SqlitePrefStore::Open(const std::filesystem::path& path, const OpenOptions& options) {
  const PathOrigin origin = options.origin;
  std::error_code ec;
  if (const fs::path parent = path.parent_path(); !parent.empty()) {
    fs::create_directories(parent, ec);
    if (ec) return Fallback(path, "creating its folder failed: " + ec.message(), origin);
  }
  if (fs::is_directory(path, ec)) return Fallback(path, "it is a folder", origin);
  // A pipe or a device would hang or eat the first look at its contents, or SQLite's at its log.
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
    const fs::path file = WithSuffix(path, suffix);
    if (fs::exists(file, ec) && !fs::is_regular_file(file, ec)) {
      return Fallback(path, Quoted(file) + " is not a regular file", origin);
    }
  }
  // A file the player named may be anything of theirs: it is not ours to move.
  if (origin == PathOrigin::kNamedByUser && !IsSqliteOrEmpty(path)) {
    return Refused(Quoted(path) +
                   " is not a SQLite database, so it cannot hold the save; it was left as it is");
  }

  // Our own lock rather than SQLite's: it holds from before the first look at the file to the
  // last write, in either journal mode, and follows the path when a damaged file is kept aside.
  // It sits beside the file the path leads to, so a game reaching it through a link finds it
  // (SQLite creates a link's target); the file itself is locked too, for its other names.
  const fs::path lock_path = WithSuffix(core::ResolveLinks(path), ".lock");
  Result<FileLock> taken = FileLock::Take(lock_path);
  if (!taken && FileLock::IsTaken(taken.error())) return InUse(path);
  FileLock lock = taken ? std::move(taken).value() : FileLock();
  if (const Status also = lock.AlsoLock(path); !also && FileLock::IsTaken(also.error())) {
    return InUse(path);
  }
  if (!taken) {
    Log::Warning("prefs: cannot lock " + Quoted(lock_path) + " (" + taken.error().message +
                 "); a second game started on the same save would not be noticed");
  }

  SqliteDatabase db;
  // A file SQLite could not open or set up for writing may still be read for its progress.
  const auto play_read_only_or_fall_back = [&](std::string_view reason, int code) {
    db.reset();
    const std::string_view write_failure = IsWriteFailure(code) ? reason : std::string_view();
    if (auto played = TryPlayReadOnly(path, origin, write_failure)) return std::move(*played);
    return Fallback(path, reason, origin, !write_failure.empty());
  };
  // The database at `path`, opened for this store.
  const auto open = [&]() -> Status {
    Result<SqliteDatabase> opened = OpenDatabase(path, options.read_only);
    if (!opened) return opened.error();
    db = std::move(opened).value();
    return {};
  };
  Verdict verdict = DiagnoseFile(path);
  if (verdict) {
    if (const Status opened = open(); !opened)
      return Fallback(path, opened.error().message, origin);
    verdict = DiagnoseDatabase(db.get());
  }
  const bool has_table = verdict && verdict.value();
  if (!verdict && IsAccessProblem(verdict.error().code)) {
    return play_read_only_or_fall_back(verdict.error().message, verdict.error().code);
  }
  if (!verdict) {
    const std::string& reason = verdict.error().message;
    db.reset();
    const Result<fs::path> kept = KeepAside(path);
    if (!kept) return Fallback(path, reason + ", and " + kept.error().message, origin);
    Log::Error("prefs: " + Quoted(path) + " is not a usable save (" + reason + "); kept it as " +
               Quoted(kept.value()) + " and started with empty progress");
    if (const Status opened = open(); !opened)
      return Fallback(path, opened.error().message, origin);
  }
  if (sqlite3_db_readonly(db.get(), "main") == 1) {
    return PlayWithoutSaving(db.get(), path, has_table, origin);
  }
  if (const Status set_up = Initialise(db.get(), path, options.rollback_journal); !set_up) {
    return play_read_only_or_fall_back(set_up.error().message, set_up.error().code);
  }
  return Start(path, std::move(lock), std::move(db), origin);
}

Opened SqlitePrefStore::Start(const std::filesystem::path& path, FileLock lock, SqliteDatabase db,
                              PathOrigin origin) {
  // A save made just now, or made again after the old one was kept aside, is locked only now.
  if (const Status also = lock.AlsoLock(path); !also && FileLock::IsTaken(also.error())) {
    return InUse(path);
  }
  PrefValues stored;
  if (const Status loaded = LoadValues(db.get(), path, stored); !loaded) {
    return Fallback(path, loaded.error().message, origin);
  }
  Statements statements;
  statements.begin = Prepare(db.get(), "BEGIN IMMEDIATE");
  statements.commit = Prepare(db.get(), "COMMIT");
  statements.rollback = Prepare(db.get(), "ROLLBACK");
  const auto prepare_upserts = [&] {
    for (std::size_t i = 0; i < kUpsertRows.size(); ++i) {
      Upsert& upsert = statements.upserts[i];
      upsert.rows = kUpsertRows[i];
      upsert.statement = Prepare(db.get(), UpsertSql(upsert.rows));
      if (!upsert.statement) return false;
    }
    return true;
  };
  // SQLite prepares an upsert only where key has a unique index; without one, rows are
  // written one at a time.
  if (!prepare_upserts()) {
    statements.upserts = {};
    statements.update = Prepare(db.get(), "UPDATE prefs SET value = ?2 WHERE key = ?1");
    statements.insert = Prepare(db.get(), "INSERT INTO prefs(key, value) VALUES (?1, ?2)");
  }
  const bool prepared =
      statements.begin && statements.commit && statements.rollback &&
      (statements.upserts[0].statement || (statements.update && statements.insert));
  if (!prepared) return Fallback(path, sqlite3_errmsg(db.get()), origin);
  // The file checked out: checkpoint on shutdown again, so the main file holds everything.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  sqlite3_busy_timeout(db.get(), 0);
  return Opened(std::make_unique<SqlitePrefStore>(PassKey{}, path, std::move(lock), std::move(db),
                                                  std::move(statements), std::move(stored)));
}

SqlitePrefStore::SqlitePrefStore(PassKey, std::filesystem::path path, FileLock lock,
                                 SqliteDatabase db, Statements statements, PrefValues stored)
    : PrefStore(std::move(stored)),
      path_(std::move(path)),
      lock_(std::move(lock)),
      db_(std::move(db)),
      statements_(std::move(statements)) {}

SqlitePrefStore::~SqlitePrefStore() {
  if (!HasPending()) return;
  sqlite3_busy_timeout(db_.get(), kOpenCloseBusyTimeoutMs);
  Commit();
  if (HasPending()) {
    Log::Error("prefs: lost " + ValueCount(PendingCount()) + " that could not be saved to " +
               Quoted(path_) + " before closing");
  }
}

core::Status SqlitePrefStore::WritePending(std::span<const PendingWrite> writes) {
  if (StepAndReset(statements_.begin.get()) != SQLITE_DONE) return WriteError();
  const bool written =
      statements_.upserts[0].statement ? UpsertAll(writes) : UpdateOrInsertEach(writes);
  if (!written || StepAndReset(statements_.commit.get()) != SQLITE_DONE) {
    return AbandonTransaction();
  }
  return {};
}

bool SqlitePrefStore::UpsertAll(std::span<const PendingWrite> writes) {
  auto next = writes.begin();
  std::size_t remaining = writes.size();
  while (remaining > 0) {
    const Upsert& upsert = *std::find_if(
        statements_.upserts.begin(), statements_.upserts.end(), [&](const Upsert& candidate) {
          return static_cast<std::size_t>(candidate.rows) <= remaining;
        });
    sqlite3_stmt* statement = upsert.statement.get();
    for (int row = 0; row < upsert.rows; ++row, ++next) BindRow(statement, row, *next);
    const int rc = StepAndReset(statement);
    sqlite3_clear_bindings(statement);
    if (rc != SQLITE_DONE) return false;
    remaining -= static_cast<std::size_t>(upsert.rows);
  }
  return true;
}

// Updating every row of the key keeps a table that already repeats a key consistent; a key
// without rows gets one. Both run inside the frame's transaction.
bool SqlitePrefStore::UpdateOrInsertEach(std::span<const PendingWrite> writes) {
  sqlite3_stmt* update = statements_.update.get();
  sqlite3_stmt* insert = statements_.insert.get();
  for (const PendingWrite& write : writes) {
    BindRow(update, 0, write);
    if (StepAndReset(update) != SQLITE_DONE) return false;
    if (sqlite3_changes(db_.get()) > 0) continue;
    BindRow(insert, 0, write);
    if (StepAndReset(insert) != SQLITE_DONE) return false;
  }
  return true;
}

core::Error SqlitePrefStore::WriteError() const {
  return {sqlite3_errmsg(db_.get()), Quoted(path_)};
}

core::Status SqlitePrefStore::AbandonTransaction() {
  core::Error error = WriteError();
  if (sqlite3_get_autocommit(db_.get()) == 0) StepAndReset(statements_.rollback.get());
  return error;
}

}  // namespace platform::prefs
