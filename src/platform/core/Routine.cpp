/*
 * Coroutine glue that resumes nothing itself: each suspension notes in the shared RoutineTask
 * which handle goes on next, and the scheduler's step loop resumes it. A child that starts or ends
 * sets `hop`, so the loop goes on within the same step; a timed wait leaves `hop` false, which
 * ends the step.
 */
#include "platform/core/Routine.h"

#include <cstdio>
#include <exception>

#include "platform/core/BlockPool.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/Time.h"

namespace platform::core {

void* Routine::promise_type::operator new(std::size_t size) { return TakeBlock(size); }

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  GiveBlock(frame, size);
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
  // Handed down at each await, so routines nested to any depth report to the one task their
  // outermost routine was started with.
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
  // Tick skips a task whose `wait_frame` is the current frame, so the frame a wait begins in does
  // not count.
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
