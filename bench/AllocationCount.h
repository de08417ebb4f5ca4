#pragma once

// The count of allocations through the global operator new, which CountingNew.h replaces in
// one file of the program.

#include <atomic>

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

}  // namespace bench
