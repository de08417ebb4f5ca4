#pragma once

#include <cstddef>
#include <new>

namespace platform::core {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kBlocksKept = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kBlocksKept = false;
#else
inline constexpr bool kBlocksKept = true;
#endif
#else
inline constexpr bool kBlocksKept = true;
#endif

/// Memory for what the engine makes and ends over and over (game objects, components, their
/// lists, routine frames): blocks in size classes, kept per thread once freed and handed out
/// again, so after warm-up a fresh copy of a template takes nothing from the heap. Blocks above
/// the largest class come from the heap each time. A block may be freed on any thread.
///
/// In an address-sanitized build (kBlocksKept false) every block comes from the heap and goes
/// back to it, so a read of freed memory is still caught.
void* TakeBlock(std::size_t size);
void GiveBlock(void* block, std::size_t size) noexcept;

/// A standard allocator over the blocks, for the lists of engine objects.
template <class T>
struct BlockAllocator {
  using value_type = T;

  BlockAllocator() = default;
  template <class U>
  BlockAllocator(const BlockAllocator<U>&) noexcept {}

  T* allocate(std::size_t count) { return static_cast<T*>(TakeBlock(count * sizeof(T))); }
  void deallocate(T* items, std::size_t count) noexcept { GiveBlock(items, count * sizeof(T)); }

  template <class U>
  bool operator==(const BlockAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace platform::core
