#pragma once

// The count of allocations through the global operator new, which CountingNew.h replaces in
// one file of the program.

#include <atomic>
#include <cstdlib>

namespace bench {

// The thread sanitizer's runtime defines the global operator new itself, so it cannot be
// replaced there: nothing is counted.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool kCountsAllocations = false;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool kCountsAllocations = false;
#else
inline constexpr bool kCountsAllocations = true;
#endif
#else
inline constexpr bool kCountsAllocations = true;
#endif

inline std::atomic<long long> g_allocations{0};

// Allocations so far, to subtract one reading from another.
inline long long Allocations() { return g_allocations.load(std::memory_order_relaxed); }

inline std::atomic<bool> g_printing_stacks{false};

// While one lives over a stretch that must not allocate, and BENCH_ALLOCATION_STACKS is set in
// the environment, each allocation counted prints its size and call stack on stderr: what to
// fix, where the count alone says only how many. Names show when the program exports its
// symbols; the rest resolve with addr2line.
class AllocationStacks {
 public:
  AllocationStacks()
      : was_(g_printing_stacks.exchange(std::getenv("BENCH_ALLOCATION_STACKS") != nullptr)) {}
  AllocationStacks(const AllocationStacks&) = delete;
  AllocationStacks& operator=(const AllocationStacks&) = delete;
  ~AllocationStacks() { g_printing_stacks.store(was_); }

 private:
  bool was_;
};

}  // namespace bench
