#pragma once

// Every allocation through the global operator new, counted. It replaces that operator, so a
// program includes this in one of its files only.

#include <cstdio>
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
#if __has_include(<execinfo.h>) && !defined(__EMSCRIPTEN__)
#include <execinfo.h>
#define BENCH_HAS_BACKTRACE 1
#endif

namespace bench::detail {

inline void PrintStack([[maybe_unused]] std::size_t size) {
#ifdef BENCH_HAS_BACKTRACE
  // The unwinder loads itself on first use, which may allocate again.
  thread_local bool printing = false;
  if (printing) return;
  printing = true;
  std::fprintf(stderr, "allocation of %zu bytes:\n", size);
  void* frames[32];
  const int depth = backtrace(frames, 32);
  backtrace_symbols_fd(frames + 1, depth - 1, 2);  // without this function's own frame
  printing = false;
#endif
}

inline void Count(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (g_printing_stacks.load(std::memory_order_relaxed)) PrintStack(size);
}

}  // namespace bench::detail

// g++ takes free() in a replaced operator delete for a mismatch with the operator new it pairs.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  bench::detail::Count(size);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// The library's temporary buffers (std::stable_sort's) come from the nothrow form and go back
// through the plain delete: both forms must take from the same heap.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  bench::detail::Count(size);
  return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
#endif
