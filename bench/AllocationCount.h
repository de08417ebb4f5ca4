#pragma once

// The count of allocations through the global operator new, which CountingNew.h replaces in
// one file of the program.

#include <atomic>

namespace bench {

inline std::atomic<long long> g_allocations{0};

// Allocations so far, to subtract one reading from another.
inline long long Allocations() { return g_allocations.load(std::memory_order_relaxed); }

}  // namespace bench
