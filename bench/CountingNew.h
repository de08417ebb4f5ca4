#pragma once

// Every allocation through the global operator new, counted. It replaces that operator, so a
// program includes this in one of its files only.

#include <cstdlib>
#include <new>

#include "AllocationCount.h"

#if defined(__SANITIZE_THREAD__)
#define BENCH_NO_COUNTING 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define BENCH_NO_COUNTING 1
#endif
#endif

#ifndef BENCH_NO_COUNTING
// g++ takes free() in a replaced operator delete for a mismatch with the operator new it pairs.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  bench::g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif
