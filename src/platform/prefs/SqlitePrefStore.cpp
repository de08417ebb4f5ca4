#include "platform/prefs/SqlitePrefStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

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
constexpr std::array<std::string_view, 2> kExpectedColumns = {"key TEXT PRIMARY KEY NOT NULL",
                                                              "value INTEGER NOT NULL"};
// Waiting on a lock is fine while opening and closing; during play a locked commit is retried
// next frame instead of stalling this one.
constexpr int kOpenCloseBusyTimeoutMs = 1000;
constexpr std::array<std::string_view, 3> kCompanionSuffixes = {"-wal", "-shm", "-journal"};
constexpr int kMaxKeptAside = 1000;

struct SqlResult {
  int code = SQLITE_OK;
  std::string message;
  bool ok() const { return code == SQLITE_OK; }
};

struct Diagnosis {
  enum class Verdict { kUsable, kDamaged, kUnreachable };
  Verdict verdict = Verdict::kUsable;
  std::string reason;
};

Diagnosis Usable() { return {}; }
Diagnosis Damaged(std::string reason) { return {Diagnosis::Verdict::kDamaged, std::move(reason)}; }
Diagnosis Unreachable(std::string reason) {
  return {Diagnosis::Verdict::kUnreachable, std::move(reason)};
}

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
SqlResult Query(sqlite3* db, std::string_view sql, OnRow&& on_row) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr);
  const SqliteStatement statement(raw);
  if (rc != SQLITE_OK) return {rc, sqlite3_errmsg(db)};
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) on_row(raw);
  if (rc != SQLITE_DONE) return {rc, sqlite3_errmsg(db)};
  return {};
}

SqlResult Execute(sqlite3* db, std::string_view sql) {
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

Diagnosis FromSqlError(const SqlResult& result) {
  return IsAccessProblem(result.code) ? Unreachable(result.message) : Damaged(result.message);
}

// Checks made before SQLite reads the file.
Diagnosis DiagnoseFile(const fs::path& path) {
  const fs::path wal = WithSuffix(path, "-wal");
  // SQLite deletes a log it finds beside an empty database, and that log may be the only copy
  // of the progress.
  if (IsEmptyOrMissing(path) && !IsEmptyOrMissing(wal)) {
    return Damaged("it is empty or missing, but a write-ahead log was left beside it");
  }
  return Usable();
}

Diagnosis DiagnoseDatabase(sqlite3* db) {
  std::string check;
  SqlResult result = Query(db, "PRAGMA quick_check", [&](sqlite3_stmt* row) {
    if (check.empty()) check = ColumnText(row, 0);
  });
  if (!result.ok()) return FromSqlError(result);
  if (check != "ok") return Damaged("it failed its integrity check: " + OneLine(check));

  std::vector<std::string> tables;
  result = Query(db, "SELECT name FROM sqlite_schema WHERE type = 'table'", [&](sqlite3_stmt* row) {
    std::string name = ColumnText(row, 0);
    if (!name.starts_with("sqlite_")) tables.push_back(std::move(name));
  });
  if (!result.ok()) return FromSqlError(result);
  if (tables.empty()) return Usable();
  if (std::none_of(tables.begin(), tables.end(),
                   [](const std::string& name) { return Lower(name) == "prefs"; })) {
    return Damaged("it is another program's database, with tables " + Join(tables));
  }

  std::vector<std::string> columns;
  result = Query(db, "PRAGMA table_info(prefs)", [&](sqlite3_stmt* row) {
    std::string column = Lower(ColumnText(row, 1));
    if (const std::string type = Upper(ColumnText(row, 2)); !type.empty()) column += " " + type;
    if (sqlite3_column_int(row, 5) != 0) column += " PRIMARY KEY";
    if (sqlite3_column_int(row, 3) != 0) column += " NOT NULL";
    columns.push_back(std::move(column));
  });
  if (!result.ok()) return FromSqlError(result);
  if (!std::equal(columns.begin(), columns.end(), kExpectedColumns.begin(),
                  kExpectedColumns.end())) {
    return Damaged("its prefs table has the columns (" + Join(columns) + ") instead of (" +
                   Join(kExpectedColumns) + ")");
  }
  return Usable();
}

// Renames the file and its companions to the first "<name>.damaged-N" whose names are all free.
std::optional<fs::path> KeepAside(const fs::path& path, std::string& error) {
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
      if (ec) {
        error = "renaming " + Quoted(from) + " failed: " + ec.message();
        return std::nullopt;
      }
    }
    if (Exists(path)) {
      fs::rename(path, target, ec);
      if (ec) {
        error = "renaming it failed: " + ec.message();
        return std::nullopt;
      }
    }
    return target;
  }
  error = "every name up to .damaged-" + std::to_string(kMaxKeptAside) + " is taken";
  return std::nullopt;
}

SqliteDatabase OpenDatabase(const fs::path& path, std::string& error) {
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(SqliteName(path).c_str(), &raw,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  SqliteDatabase db(raw);  // SQLite hands out a handle even when opening fails
  if (rc != SQLITE_OK) {
    error = raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    return {};
  }
  // SQLite quietly opens a write-protected file read-only; every commit would then fail.
  if (sqlite3_db_readonly(raw, "main") == 1) {
    error = "it can be read but not written";
    return {};
  }
  sqlite3_busy_timeout(raw, kOpenCloseBusyTimeoutMs);
  // Looking at a damaged file must not change it, so no checkpoint into it on close.
  sqlite3_db_config(raw, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  return db;
}

SqlResult Initialise(sqlite3* db, const fs::path& path) {
  std::string mode;
  SqlResult result =
      Query(db, "PRAGMA journal_mode=WAL", [&](sqlite3_stmt* row) { mode = ColumnText(row, 0); });
  if (!result.ok()) return result;
  if (mode != "wal") {
    Log::Warning("prefs: " + Quoted(path) + " stays in journal mode '" + mode +
                 "'; saving still works, more slowly");
  }
  result = Execute(db, "PRAGMA synchronous=FULL");
  if (!result.ok()) return result;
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

SqlResult LoadValues(sqlite3* db, const fs::path& path, PrefValues& values) {
  return Query(db, "SELECT key, value FROM prefs", [&](sqlite3_stmt* row) {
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

std::unique_ptr<PrefStore> Fallback(const fs::path& path, std::string_view reason) {
  Log::Error("prefs: cannot use " + Quoted(path) + " (" + std::string(reason) +
             "); progress will not be saved this session");
  return std::make_unique<MemoryPrefStore>();
}

}  // namespace

std::unique_ptr<PrefStore> SqlitePrefStore::Open(const std::filesystem::path& path) {
  std::error_code ec;
  if (const fs::path parent = path.parent_path(); !parent.empty()) {
    fs::create_directories(parent, ec);
    if (ec) return Fallback(path, "creating its folder failed: " + ec.message());
  }
  if (fs::is_directory(path, ec)) return Fallback(path, "it is a folder");

  std::string error;
  SqliteDatabase db;
  Diagnosis diagnosis = DiagnoseFile(path);
  if (diagnosis.verdict == Diagnosis::Verdict::kUsable) {
    db = OpenDatabase(path, error);
    if (!db) return Fallback(path, error);
    diagnosis = DiagnoseDatabase(db.get());
  }
  switch (diagnosis.verdict) {
    case Diagnosis::Verdict::kUsable:
      break;
    case Diagnosis::Verdict::kUnreachable:
      return Fallback(path, diagnosis.reason);
    case Diagnosis::Verdict::kDamaged: {
      db.reset();
      const std::optional<fs::path> kept = KeepAside(path, error);
      if (!kept) return Fallback(path, diagnosis.reason + ", and " + error);
      Log::Error("prefs: " + Quoted(path) + " is not a usable save (" + diagnosis.reason +
                 "); kept it as " + Quoted(*kept) + " and started with empty progress");
      db = OpenDatabase(path, error);
      if (!db) return Fallback(path, error);
      break;
    }
  }

  if (const SqlResult result = Initialise(db.get(), path); !result.ok()) {
    return Fallback(path, result.message);
  }
  PrefValues stored;
  if (const SqlResult result = LoadValues(db.get(), path, stored); !result.ok()) {
    return Fallback(path, result.message);
  }
  Statements statements{Prepare(db.get(), "BEGIN IMMEDIATE"),
                        {},
                        Prepare(db.get(), "COMMIT"),
                        Prepare(db.get(), "ROLLBACK")};
  bool prepared = statements.begin && statements.commit && statements.rollback;
  for (std::size_t i = 0; i < kUpsertRows.size(); ++i) {
    Upsert& upsert = statements.upserts[i];
    upsert.rows = kUpsertRows[i];
    upsert.statement = Prepare(db.get(), UpsertSql(upsert.rows));
    prepared = prepared && upsert.statement;
  }
  if (!prepared) return Fallback(path, sqlite3_errmsg(db.get()));
  // The file checked out: checkpoint on shutdown again, so the main file holds everything.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  sqlite3_busy_timeout(db.get(), 0);
  return std::make_unique<SqlitePrefStore>(PassKey{}, path, std::move(db), std::move(statements),
                                           std::move(stored));
}

SqlitePrefStore::SqlitePrefStore(PassKey, std::filesystem::path path, SqliteDatabase db,
                                 Statements statements, PrefValues stored)
    : PrefStore(std::move(stored)),
      path_(std::move(path)),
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

PrefStore::WriteResult SqlitePrefStore::WritePending(std::span<const PendingWrite> writes) {
  if (StepAndReset(statements_.begin.get()) != SQLITE_DONE) {
    return {false, Quoted(path_) + ": " + sqlite3_errmsg(db_.get())};
  }
  auto next = writes.begin();
  std::size_t remaining = writes.size();
  while (remaining > 0) {
    const Upsert& upsert = *std::find_if(
        statements_.upserts.begin(), statements_.upserts.end(), [&](const Upsert& candidate) {
          return static_cast<std::size_t>(candidate.rows) <= remaining;
        });
    sqlite3_stmt* statement = upsert.statement.get();
    for (int row = 0; row < upsert.rows; ++row, ++next) {
      const auto& [key, value] = *next;
      // The key string outlives the step, so SQLite need not copy it.
      sqlite3_bind_text(statement, 2 * row + 1, key.data(), static_cast<int>(key.size()),
                        SQLITE_STATIC);
      sqlite3_bind_int(statement, 2 * row + 2, value);
    }
    const int rc = StepAndReset(statement);
    sqlite3_clear_bindings(statement);
    if (rc != SQLITE_DONE) return AbandonTransaction();
    remaining -= static_cast<std::size_t>(upsert.rows);
  }
  if (StepAndReset(statements_.commit.get()) != SQLITE_DONE) return AbandonTransaction();
  return {};
}

PrefStore::WriteResult SqlitePrefStore::AbandonTransaction() {
  WriteResult result{false, Quoted(path_) + ": " + sqlite3_errmsg(db_.get())};
  if (sqlite3_get_autocommit(db_.get()) == 0) StepAndReset(statements_.rollback.get());
  return result;
}

}  // namespace platform::prefs
