#pragma once

#include <utility>

#include "platform/prefs/PrefStore.h"

namespace platform::prefs {

/// Keeps values only in memory: for tests, and the fallback when no file can be used or written.
class MemoryPrefStore final : public PrefStore {
 public:
  MemoryPrefStore() = default;
  /// Starts with `stored`, as if loaded from a backend; nothing pending.
  explicit MemoryPrefStore(PrefValues stored) : PrefStore(std::move(stored)) {}

  bool IsPersistent() const override { return false; }

  /// Number of commits that had something to write.
  int commit_count() const { return commit_count_; }

 private:
  core::Status WritePending(std::span<const PendingWrite> writes) override;

  int commit_count_ = 0;
};

}  // namespace platform::prefs
