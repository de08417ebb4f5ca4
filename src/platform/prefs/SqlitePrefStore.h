#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/prefs/FileLock.h"
#include "platform/prefs/PrefStore.h"
#include "platform/prefs/SqliteHandle.h"

namespace platform::prefs {

/// Whose choice the store's path is.
enum class PathOrigin {
  kDefault,      ///< the game's own place: whatever unusable file is found there is kept aside
  kNamedByUser,  ///< named by the player: a file there that is no SQLite database is theirs
};

struct OpenOptions {
  PathOrigin origin = PathOrigin::kDefault;
  /// Opens the file read-only, as the system does with a write-protected one: play goes on with
  /// its values and nothing is saved.
  bool read_only = false;
  /// Keeps the store in a rollback journal, deleted after each commit, instead of the
  /// write-ahead log: a commit then changes the database file alone, which is what the browser's
  /// storage copies whole.
  bool rollback_journal = false;
};

/// Keeps values in one SQLite file, in a table prefs with columns key and value (created as
/// prefs(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)), in write-ahead-log mode with
/// full sync: a committed frame survives a crash or power cut, an uncommitted one leaves no
/// trace. While open, the store holds a lock on `<path>.lock` and on the file itself, so one save
/// serves one game, whichever name (a link, a hard link) each game reaches it by.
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
    std::array<Upsert, 3> upserts;  // largest batch first, the last writes one row; empty
                                    // when the table has no unique key to upsert on
    SqliteStatement update;         // for such a table: update the key's rows,
    SqliteStatement insert;         // or add one when it has none
    SqliteStatement commit;
    SqliteStatement rollback;
  };

 public:
  /// Opens the store file at `path`, creating it and missing parent folders, and loads every
  /// value. Never deletes a file. Refuses (an error of one line, nothing touched):
  /// - when another open store, in this process or another, holds the lock on the file;
  /// - when `options.origin` is kNamedByUser and the file is not empty and not a SQLite
  ///   database.
  /// Otherwise returns a store:
  /// - a file that is not a readable store (not a database at the default place, failing its
  ///   integrity check, another program's database, no prefs table with key and value columns
  ///   that hold text and integers) is renamed to `<path>.damaged-N` (first free N, with its
  ///   -wal/-shm/-journal files), an error names both paths, and a fresh file is started;
  /// - a prefs table declared differently is used as it is, never rewritten;
  /// - a row whose key is not text or whose value is not a 32-bit integer is logged as a
  ///   warning and reads as absent; the row itself is left as it is;
  /// - a file that can be read but not written (write-protected, or in a folder that is) gives
  ///   a MemoryPrefStore holding its values, and an error says once that nothing will be saved
  ///   this session; so does one whose first writes the disk refused (full, an I/O error), and
  ///   then the store's unsaved() says why;
  /// - when `path` cannot be used at all: refused if `options.origin` is kNamedByUser;
  ///   otherwise an error is logged and an empty MemoryPrefStore is returned so play continues
  ///   without saving (with unsaved() set when the disk refused a write).
  static core::Result<std::unique_ptr<PrefStore>> Open(const std::filesystem::path& path,
                                                       const OpenOptions& options = {});

  /// For Open() only.
  SqlitePrefStore(PassKey, std::filesystem::path path, FileLock lock, SqliteDatabase db,
                  Statements statements, PrefValues stored);

  /// Commits what is still pending (shutdown). If that fails, an error says how many values
  /// were lost.
  ~SqlitePrefStore() override;

  bool IsPersistent() const override { return true; }
  const std::filesystem::path& path() const { return path_; }

 private:
  // Loads the values of the checked, writable file and prepares the writes.
  static core::Result<std::unique_ptr<PrefStore>> Start(const std::filesystem::path& path,
                                                        FileLock lock, SqliteDatabase db,
                                                        PathOrigin origin);

  core::Status WritePending(std::span<const PendingWrite> writes) override;
  bool UpsertAll(std::span<const PendingWrite> writes);
  bool UpdateOrInsertEach(std::span<const PendingWrite> writes);
  core::Status AbandonTransaction();
  // The connection's last error, placed at the file.
  core::Error WriteError() const;

  std::filesystem::path path_;
  FileLock lock_;      // released after the database is closed
  SqliteDatabase db_;  // declared before the statements, so it is closed after them
  Statements statements_;
};

}  // namespace platform::prefs
