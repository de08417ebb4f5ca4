#include "platform/core/Routine.h"

#include <array>
#include <cstdio>
#include <exception>
#include <new>
#include <vector>

#include "platform/core/RoutineScheduler.h"
#include "platform/core/Time.h"

namespace platform::core {

namespace {

// Frames up to kLargestKept bytes, in classes of kFrameGrain bytes; larger ones are not kept.
constexpr std::size_t kFrameGrain = 64;
constexpr std::size_t kLargestKept = 4096;

// Set once the thread's pool is gone: frames freed later (a static scene torn down after the
// thread's own objects) go straight back to the heap.
thread_local bool t_pool_gone = false;

class FramePool {
 public:
  FramePool() = default;
  FramePool(const FramePool&) = delete;
  FramePool& operator=(const FramePool&) = delete;
  ~FramePool() {
    for (auto& blocks : free_) {
      for (void* block : blocks) ::operator delete(block);
    }
    t_pool_gone = true;
  }

  void* Take(std::size_t size) {
    std::vector<void*>& blocks = free_[ClassOf(size)];
    if (blocks.empty()) return ::operator new(RoundUp(size));
    void* block = blocks.back();
    blocks.pop_back();
    return block;
  }
  void Give(void* block, std::size_t size) { free_[ClassOf(size)].push_back(block); }

  static bool Kept(std::size_t size) { return size <= kLargestKept && !t_pool_gone; }

 private:
  static std::size_t ClassOf(std::size_t size) { return (size + kFrameGrain - 1) / kFrameGrain; }
  static std::size_t RoundUp(std::size_t size) { return ClassOf(size) * kFrameGrain; }

  std::array<std::vector<void*>, kLargestKept / kFrameGrain + 1> free_;
};

FramePool& ThreadFrames() {
  thread_local FramePool pool;
  return pool;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
  return FramePool::Kept(size) ? ThreadFrames().Take(size) : ::operator new(size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  if (FramePool::Kept(size)) {
    ThreadFrames().Give(frame, size);
  } else {
    ::operator delete(frame);
  }
}

void Routine::FinalAwaiter::await_suspend(Handle handle) noexcept {
  promise_type& promise = handle.promise();
  if (!promise.task) return;
  if (promise.parent) {
    promise.task->current = promise.parent;
    promise.task->hop = true;
  } else {
    promise.task->finished = true;
  }
}

void Routine::promise_type::unhandled_exception() noexcept {
  std::fputs("a routine threw; routines must not throw\n", stderr);
  std::terminate();
}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

void Routine::await_suspend(Handle parent) noexcept {
  promise_type& child = handle_.promise();
  child.task = parent.promise().task;
  child.parent = parent;
  if (!child.task) return;
  child.task->current = handle_;
  child.task->hop = true;
}

namespace {

void Suspend(Routine::Handle handle, RoutineTask::Wait wait, double seconds) {
  RoutineTask* task = handle.promise().task;
  if (!task) return;
  task->current = handle;
  task->wait = wait;
  task->remaining = seconds;
  task->wait_frame = Time::frame_count();
}

}  // namespace

void NextFrame::await_suspend(Routine::Handle handle) noexcept {
  Suspend(handle, RoutineTask::Wait::kNextFrame, 0.0);
}

void WaitSeconds::await_suspend(Routine::Handle handle) noexcept {
  Suspend(handle, RoutineTask::Wait::kSeconds, seconds);
}

}  // namespace platform::core
