#pragma once

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace platform::prefs {

/// Closes SQLite connections and finalizes statements. Statements must be finalized before
/// their connection is closed.
struct SqliteCloser {
  void operator()(sqlite3* db) const noexcept;
  void operator()(sqlite3_stmt* statement) const noexcept;
};

/// Owns one SQLite connection.
using SqliteDatabase = std::unique_ptr<sqlite3, SqliteCloser>;
/// Owns one prepared statement.
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteCloser>;

}  // namespace platform::prefs
