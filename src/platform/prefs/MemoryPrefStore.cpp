/*
 * Counts each batch and reports success; the base class keeps the values.
 */
#include "platform/prefs/MemoryPrefStore.h"

namespace platform::prefs {

core::Status MemoryPrefStore::WritePending(std::span<const PendingWrite> /*writes*/) {
  ++commit_count_;
  return {};
}

}  // namespace platform::prefs
