#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Result.h"

namespace platform::prefs {

/// Lets the value maps be searched with a std::string_view without building a std::string.
struct KeyHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const noexcept {
    return std::hash<std::string_view>{}(key);
  }
};

/// Key to value. Keys are byte strings compared exactly.
using PrefValues = std::unordered_map<std::string, int, KeyHash, std::equal_to<>>;

/// One value a commit has to write.
struct PendingWrite {
  std::string_view key;  ///< Valid until the commit returns.
  int value = 0;
};

/// Integer values under string keys. Reads come from a cache that always holds the latest
/// SetInt; writes are collected and handed to the backend in one batch by Commit().
/// Not thread-safe: use a store from one thread.
class PrefStore {
 public:
  virtual ~PrefStore() = default;
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  /// Returns the value under `key`, or `default_value` when the key has none.
  int GetInt(std::string_view key, int default_value = 0) const;

  /// Sets `key` to `value`; reads see it at once, the backend at the next successful Commit().
  /// The key is stored byte for byte. A key containing a NUL byte is refused: an error is
  /// logged and nothing changes.
  void SetInt(std::string_view key, int value);

  /// True when `key` holds a value (set, or loaded from the backend).
  bool HasKey(std::string_view key) const;

  /// Writes every value set since the last successful commit in one all-or-nothing batch.
  /// No-op when nothing is pending. On failure an error is logged (once for a run of identical
  /// failures), the values stay pending and the next Commit() tries them again.
  void Commit();

  /// Every key and its value as reads see them, in key order (a recording keeps them).
  std::vector<std::pair<std::string, int>> Values() const;

  /// True when some SetInt has not reached the backend yet.
  bool HasPending() const { return !pending_.empty(); }

  /// Commits that wrote something, so far: whoever copies the backend elsewhere (the browser's
  /// storage) copies it when this changes.
  std::uint64_t writing_commits() const { return writing_commits_; }

  /// False when values live only as long as this object.
  virtual bool IsPersistent() const = 0;

  /// Set when this store plays on without saving because the disk refused a write (no space,
  /// an I/O error): one line naming the file and the reason. Nobody chose to lose that session's
  /// progress, unlike with a write-protected save, which leaves this empty.
  virtual std::string_view unsaved() const { return {}; }

 protected:
  /// Starts with `stored` as the values already in the backend; nothing pending.
  explicit PrefStore(PrefValues stored = {});

  /// "1 value", "3 values": for log lines.
  static std::string ValueCount(std::size_t count);

  /// Stores all of `writes` (distinct keys) or none of them. Returns ok, or the readable reason
  /// it did not.
  virtual core::Status WritePending(std::span<const PendingWrite> writes) = 0;

  std::size_t PendingCount() const { return pending_.size(); }

 private:
  struct Entry {
    int value = 0;
    bool pending = false;
  };
  using Entries = std::unordered_map<std::string, Entry, KeyHash, std::equal_to<>>;

  Entries entries_;
  // Entries changed since the last commit. Map nodes never move and are never erased, so the
  // pointers stay valid; a frame's writes cost no allocation once the vectors have grown.
  std::vector<Entries::value_type*> pending_;
  std::vector<PendingWrite> writes_;
  std::string last_failure_;  // empty while commits succeed
  int failed_attempts_ = 0;
  std::uint64_t writing_commits_ = 0;
};

}  // namespace platform::prefs
