#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/prefs/PrefStore.h"

namespace platform::prefs {

/// Keeps values only in memory: for tests, and the fallback when no file can be used or written.
class MemoryPrefStore final : public PrefStore {
 public:
  MemoryPrefStore() = default;
  /// Starts with `stored`, as if loaded from a backend; nothing pending. `unsaved` says why a
  /// save this store stands in for could not be written, when nobody chose that.
  explicit MemoryPrefStore(PrefValues stored, std::string unsaved = {})
      : PrefStore(std::move(stored)), unsaved_(std::move(unsaved)) {}

  bool IsPersistent() const override { return false; }
  std::string_view unsaved() const override { return unsaved_; }

  /// Number of commits that had something to write.
  int commit_count() const { return commit_count_; }

 private:
  core::Status WritePending(std::span<const PendingWrite> writes) override;

  int commit_count_ = 0;
  std::string unsaved_;
};

}  // namespace platform::prefs
