#pragma once

#include <cstdint>
#include <utility>

#include "platform/core/Compat.h"

namespace platform::core {

struct RoutineTask;

/// A resumable timed routine: a C++20 coroutine returning Routine. Start it with
/// Component::StartCoroutine; inside, `co_await NextFrame{}`, `co_await WaitSeconds{t}`, or
/// `co_await OtherRoutine(...)` to run another routine to its end as part of this one.
/// Write routines as member functions taking parameters by value (a reference parameter or a
/// capturing lambda would dangle once the routine outlives the call).
class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle handle) noexcept;
    void await_resume() const noexcept {}
  };

  struct promise_type {
    RoutineTask* task = nullptr;
    std::coroutine_handle<> parent;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
    // Frames come from the engine's block pool: a routine started every blow or death reuses
    // the frame of one that ended.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }

  // Awaiting a routine runs it inside the awaiting one. Control passes between the two through
  // the scheduler (it resumes the task's current routine until one waits for time), not by a
  // direct transfer: that needs tail calls, which WebAssembly builds may not have.
  bool await_ready() const noexcept { return done(); }
  void await_suspend(Handle parent) noexcept;
  void await_resume() const noexcept {}

 private:
  friend class RoutineScheduler;
  explicit Routine(Handle handle) : handle_(handle) {}
  Handle handle_;
};

/// Resumes in the next frame's routine phase.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle) noexcept;
  void await_resume() const noexcept {}
};

/// Resumes in the first frame's routine phase by which `seconds` of scaled time have passed
/// since the frame it was awaited in (that frame's own time does not count).
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle) noexcept;
  void await_resume() const noexcept {}
};

}  // namespace platform::core
