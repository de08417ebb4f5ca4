#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform::core {

class Component;

/// The components that take one per-frame hook, kept in a fixed order (each has a unique order
/// number, lower first). Adding and removing cost a binary search, and are allowed while the list
/// runs: a component added behind the one being called is called in the same run, one added
/// before it waits for the next run, and a removed one is not called.
class HookList {
 public:
  /// No effect when `order` is already listed.
  void Add(Component& component, std::uint64_t order);
  /// No effect when `order` is not listed.
  void Remove(std::uint64_t order);
  std::size_t size() const { return entries_.size() - holes_; }

  /// Calls `visit(component)` for each listed component in order. Not reentrant.
  template <class Visit>
  void Run(Visit visit) {
    CompactIfSparse();
    running_ = true;
    for (cursor_ = 0; cursor_ < entries_.size(); ++cursor_) {
      if (Component* component = entries_[cursor_].component) visit(*component);
    }
    running_ = false;
  }

 private:
  // A removed component leaves a hole that keeps its order number, so lookups stay sorted and a
  // component that comes back refills its hole. Holes are swept out between runs.
  struct Entry {
    std::uint64_t order;
    Component* component;
  };

  std::vector<Entry>::iterator Find(std::uint64_t order);
  void CompactIfSparse();

  std::vector<Entry> entries_;
  std::size_t holes_ = 0;
  std::size_t cursor_ = 0;
  bool running_ = false;
};

}  // namespace platform::core
