#pragma once

// What the game needs of C++20 that an older standard library (the browser toolchain's) lacks:
// coroutine types, an atomic shared_ptr, floating-point to_chars/from_chars and a joining
// thread. Where the library has them they are used as they are, so native builds are unchanged.

#include <atomic>
#include <charconv>
#include <memory>
#include <system_error>
#include <thread>
#include <type_traits>

#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <cstddef>

// The compiler looks these names up in std; libc++ 13 has them only under std::experimental,
// which clang 14 refuses to mix with std, so they are given here on the compiler's builtins.
namespace std {

template <class Result, class... Args>
struct coroutine_traits {
  using promise_type = typename Result::promise_type;
};

template <class Promise = void>
struct coroutine_handle;

template <>
struct coroutine_handle<void> {
  constexpr coroutine_handle() noexcept = default;
  constexpr coroutine_handle(nullptr_t) noexcept {}
  static coroutine_handle from_address(void* address) noexcept {
    coroutine_handle handle;
    handle.frame_ = address;
    return handle;
  }
  constexpr void* address() const noexcept { return frame_; }
  explicit operator bool() const noexcept { return frame_ != nullptr; }
  bool done() const { return __builtin_coro_done(frame_); }
  void operator()() const { resume(); }
  void resume() const { __builtin_coro_resume(frame_); }
  void destroy() const { __builtin_coro_destroy(frame_); }
  friend bool operator==(coroutine_handle a, coroutine_handle b) noexcept {
    return a.frame_ == b.frame_;
  }

 protected:
  void* frame_ = nullptr;
};

template <class Promise>
struct coroutine_handle : coroutine_handle<> {
  constexpr coroutine_handle() noexcept = default;
  constexpr coroutine_handle(nullptr_t) noexcept {}
  static coroutine_handle from_address(void* address) noexcept {
    coroutine_handle handle;
    handle.frame_ = address;
    return handle;
  }
  static coroutine_handle from_promise(Promise& promise) noexcept {
    return from_address(__builtin_coro_promise(&promise, alignof(Promise), true));
  }
  Promise& promise() const {
    return *static_cast<Promise*>(__builtin_coro_promise(frame_, alignof(Promise), false));
  }
};

struct suspend_always {
  constexpr bool await_ready() const noexcept { return false; }
  constexpr void await_suspend(coroutine_handle<>) const noexcept {}
  constexpr void await_resume() const noexcept {}
};

struct suspend_never {
  constexpr bool await_ready() const noexcept { return true; }
  constexpr void await_suspend(coroutine_handle<>) const noexcept {}
  constexpr void await_resume() const noexcept {}
};

}  // namespace std
#endif

namespace platform::core {

/// A shared_ptr read and replaced atomically: std::atomic<std::shared_ptr> where the library has
/// it, else the shared_ptr atomic free functions.
template <class T>
class AtomicSharedPtr {
 public:
  using Ptr = std::shared_ptr<T>;

#if defined(__cpp_lib_atomic_shared_ptr)
  Ptr load(std::memory_order order = std::memory_order_seq_cst) const { return value_.load(order); }
  bool compare_exchange_weak(Ptr& expected, Ptr desired, std::memory_order success,
                             std::memory_order failure) {
    return value_.compare_exchange_weak(expected, std::move(desired), success, failure);
  }
  Ptr exchange(Ptr desired) { return value_.exchange(std::move(desired)); }
  void store(Ptr desired) { value_.store(std::move(desired)); }

 private:
  std::atomic<Ptr> value_;
#else
  Ptr load(std::memory_order order = std::memory_order_seq_cst) const {
    return std::atomic_load_explicit(&value_, order);
  }
  bool compare_exchange_weak(Ptr& expected, Ptr desired, std::memory_order success,
                             std::memory_order failure) {
    return std::atomic_compare_exchange_weak_explicit(&value_, &expected, std::move(desired),
                                                      success, failure);
  }
  Ptr exchange(Ptr desired) { return std::atomic_exchange(&value_, std::move(desired)); }
  void store(Ptr desired) { std::atomic_store(&value_, std::move(desired)); }

 private:
  Ptr value_;
#endif
};

/// Shortest text that reads back as the same value, fixed or scientific, whichever is shorter
/// (fixed on a tie): std::to_chars where the library has it for floating point.
std::to_chars_result ToChars(char* first, char* last, double value);
std::to_chars_result ToChars(char* first, char* last, float value);
/// std::from_chars (general format) where the library has it for floating point.
std::from_chars_result FromChars(const char* first, const char* last, double& value);
std::from_chars_result FromChars(const char* first, const char* last, float& value);
template <class Int>
requires std::is_integral_v<Int> std::from_chars_result FromChars(const char* first,
                                                                  const char* last, Int& value) {
  return std::from_chars(first, last, value);
}

/// The replacements on the C library's printf and strtod, built everywhere so that tests can
/// hold them against the standard library's.
namespace portable {
std::to_chars_result ToChars(char* first, char* last, double value);
std::to_chars_result ToChars(char* first, char* last, float value);
std::from_chars_result FromChars(const char* first, const char* last, double& value);
std::from_chars_result FromChars(const char* first, const char* last, float& value);
}  // namespace portable

/// Whether this build can start threads (a browser build without shared memory cannot).
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr bool kHasThreads = false;
#else
inline constexpr bool kHasThreads = true;
#endif

/// A thread joined when it goes out of scope.
#if defined(__cpp_lib_jthread)
using JoiningThread = std::jthread;
#else
class JoiningThread {
 public:
  template <class Function>
  explicit JoiningThread(Function&& function) : thread_(std::forward<Function>(function)) {}
  JoiningThread(JoiningThread&&) noexcept = default;
  JoiningThread& operator=(JoiningThread&&) = delete;
  ~JoiningThread() {
    if (thread_.joinable()) thread_.join();
  }

 private:
  std::thread thread_;
};
#endif

}  // namespace platform::core
