#include "platform/core/HookList.h"

#include <algorithm>

#include "platform/core/Assert.h"

namespace platform::core {

std::vector<HookList::Entry>::iterator HookList::Find(std::uint64_t order) {
  return std::lower_bound(entries_.begin(), entries_.end(), order,
                          [](const Entry& entry, std::uint64_t key) { return entry.order < key; });
}

void HookList::Add(Component& component, std::uint64_t order) {
  // Most additions are new components, which come last.
  if (entries_.empty() || entries_.back().order < order) {
    entries_.push_back({order, &component});
    return;
  }
  const auto it = Find(order);
  if (it != entries_.end() && it->order == order) {
    if (it->component == nullptr) --holes_;
    it->component = &component;
    return;
  }
  const std::size_t at = static_cast<std::size_t>(it - entries_.begin());
  entries_.insert(it, {order, &component});
  // The entry being called moved one place on.
  if (running_ && at <= cursor_) ++cursor_;
}

void HookList::Remove(std::uint64_t order) {
  const auto it = Find(order);
  if (it == entries_.end() || it->order != order || it->component == nullptr) return;
  it->component = nullptr;
  ++holes_;
}

void HookList::CompactIfSparse() {
  MB_ASSERT(!running_, "a hook list runs once at a time");
  // Sweeping costs a pass over the list; waiting for enough holes keeps it rare.
  if (holes_ == 0 || holes_ * 8 < entries_.size()) return;
  std::erase_if(entries_, [](const Entry& entry) { return entry.component == nullptr; });
  holes_ = 0;
}

}  // namespace platform::core
