#pragma once

#include <array>
#include <filesystem>
#include <memory>

#include "platform/prefs/PrefStore.h"
#include "platform/prefs/SqliteHandle.h"

namespace platform::prefs {

/// Keeps values in one SQLite file, table prefs(key TEXT PRIMARY KEY NOT NULL,
/// value INTEGER NOT NULL), in write-ahead-log mode with full sync: a committed frame survives a
/// crash or power cut, an uncommitted one leaves no trace.
class SqlitePrefStore final : public PrefStore {
  struct PassKey {
    explicit PassKey() = default;
  };
  struct Upsert {
    int rows = 0;
    SqliteStatement statement;
  };
  struct Statements {
    SqliteStatement begin;
    std::array<Upsert, 3> upserts;  // largest batch first, the last writes one row
    SqliteStatement commit;
    SqliteStatement rollback;
  };

 public:
  /// Opens the store file at `path`, creating it and missing parent folders, and loads every
  /// value. Never returns null and never deletes a file:
  /// - a file that is not a readable store (not a database, failing its integrity check,
  ///   another program's database, wrong columns) is renamed to `<path>.damaged-N` (first free
  ///   N, with its -wal/-shm/-journal files), an error names both paths, and a fresh file is
  ///   started at `path`;
  /// - a row whose value is not a 32-bit integer is logged as a warning and reads as absent;
  ///   the row itself is left as it is;
  /// - when `path` cannot be used at all, an error is logged and a MemoryPrefStore is returned
  ///   so play continues without saving.
  static std::unique_ptr<PrefStore> Open(const std::filesystem::path& path);

  /// For Open() only.
  SqlitePrefStore(PassKey, std::filesystem::path path, SqliteDatabase db, Statements statements,
                  PrefValues stored);

  /// Commits what is still pending (shutdown). If that fails, an error says how many values
  /// were lost.
  ~SqlitePrefStore() override;

  bool IsPersistent() const override { return true; }
  const std::filesystem::path& path() const { return path_; }

 private:
  WriteResult WritePending(std::span<const PendingWrite> writes) override;
  WriteResult AbandonTransaction();

  std::filesystem::path path_;
  SqliteDatabase db_;  // declared before the statements, so it is closed after them
  Statements statements_;
};

}  // namespace platform::prefs
