#pragma once

#include <algorithm>
#include <vector>

namespace platform::core {

/// Pointers kept once each, in no particular order: a removal moves the last one into its place.
/// For the short lists a drawn scene keeps of its registered components.
template <class T>
class PointerList {
 public:
  const std::vector<T*>& items() const { return items_; }

  void Add(T& item) {
    if (std::find(items_.begin(), items_.end(), &item) == items_.end()) items_.push_back(&item);
  }
  void Remove(T& item) {
    const auto found = std::find(items_.begin(), items_.end(), &item);
    if (found == items_.end()) return;
    *found = items_.back();
    items_.pop_back();
  }

 private:
  std::vector<T*> items_;
};

}  // namespace platform::core
