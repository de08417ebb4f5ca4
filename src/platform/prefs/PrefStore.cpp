/*
 * Serves integer preferences from memory and passes changed ones to a backend in batches. SetInt
 * marks an entry pending and queues it; Commit gathers the queued values for WritePending and
 * empties the queue only if that succeeds. Reads therefore see a new value at once, saved or not.
 */
#include "platform/prefs/PrefStore.h"

#include <algorithm>
#include <utility>

#include "platform/core/Log.h"

namespace platform::prefs {

using platform::core::Log;

std::string PrefStore::ValueCount(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " value" : " values");
}

PrefStore::PrefStore(PrefValues stored) {
  entries_.reserve(stored.size());
  for (auto& [key, value] : stored) entries_.emplace(key, Entry{value, false});
}

int PrefStore::GetInt(std::string_view key, int default_value) const {
  const auto it = entries_.find(key);
  return it == entries_.end() ? default_value : it->second.value;
}

bool PrefStore::HasKey(std::string_view key) const { return entries_.find(key) != entries_.end(); }

void PrefStore::SetInt(std::string_view key, int value) {
  // The database treats text with NUL bytes as undefined, so such a key could not round-trip.
  if (key.find('\0') != std::string_view::npos) {
    Log::Error("prefs: refused a key containing a NUL byte ('" +
               std::string(key.substr(0, key.find('\0'))) + "...'); the value is not stored");
    return;
  }
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    // Entered as not pending, so the check below queues the new key, even when its value is 0.
    it = entries_.emplace(std::string(key), Entry{value, false}).first;
  } else if (it->second.value == value) {
    return;  // games write the same value every frame; nothing changes on disk
  } else {
    it->second.value = value;
  }
  // The flag keeps a key in the queue once: set to 1, 2 and 3 between commits, it is written once,
  // as 3. The queue holds the entry's address, so entries must not move or be erased while
  // pending.
  if (!it->second.pending) {
    it->second.pending = true;
    pending_.push_back(&*it);
  }
}

void PrefStore::Commit() {
  if (pending_.empty()) return;
  writes_.clear();
  for (const Entries::value_type* entry : pending_) {
    writes_.push_back({entry->first, entry->second.value});
  }
  const core::Status written = WritePending(writes_);
  writes_.clear();
  if (written) {
    if (failed_attempts_ > 0) {
      Log::Info("prefs: saved " + ValueCount(pending_.size()) + " after " +
                std::to_string(failed_attempts_) + " failed attempts");
    }
    // An entry left marked would never be queued again, and its later changes would not be saved.
    for (Entries::value_type* entry : pending_) entry->second.pending = false;
    pending_.clear();
    last_failure_.clear();
    failed_attempts_ = 0;
    ++writing_commits_;
    return;
  }
  // The queue and its marks stay as they are, so the next commit retries these entries with their
  // latest values, along with any queued since.
  ++failed_attempts_;
  std::string why = written.error().Text();
  if (why.empty()) why = "unknown error";
  // Commit runs every frame; repeat the error only when the cause changes.
  if (why != last_failure_) {
    Log::Error("prefs: could not save " + ValueCount(pending_.size()) + ": " + why +
               "; will retry at the next commit");
    last_failure_ = std::move(why);
  }
}

std::vector<std::pair<std::string, int>> PrefStore::Values() const {
  std::vector<std::pair<std::string, int>> values;
  values.reserve(entries_.size());
  for (const auto& [key, entry] : entries_) values.emplace_back(key, entry.value);
  // Keys are unique, so this orders by key alone and the result does not depend on the map's own
  // order.
  std::sort(values.begin(), values.end());
  return values;
}

}  // namespace platform::prefs
