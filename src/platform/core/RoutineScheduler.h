#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace platform::core {

/// Bookkeeping of one started routine: the outermost coroutine, the innermost one waiting,
/// and what it waits for.
struct RoutineTask {
  enum class Wait { kNone, kNextFrame, kSeconds };

  Routine root;
  ObjHandle owner;
  RoutineId id = 0;
  std::coroutine_handle<> current;
  Wait wait = Wait::kNone;
  double remaining = 0.0;
  std::int64_t wait_frame = -1;
  bool finished = false;
  // `current` changed to a routine that goes on in this same step (a child started or ended).
  bool hop = false;
  bool running = false;
  bool stop_requested = false;
};

/// Runs the routines of one scene. Routines resume in start order; a routine started or
/// re-suspended during a phase waits at least until the next frame.
class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;
  ~RoutineScheduler();

  /// Runs the first step now. Returns 0 when the routine ended within it.
  RoutineId Start(Component& owner, Routine routine);
  /// Makes room for `routines` routines running at once, so starting them in play allocates
  /// nothing for their bookkeeping. Room already made is kept; a larger call adds to it.
  void Reserve(std::size_t routines);
  void Stop(RoutineId id);
  void StopAll(const Component& owner);
  /// The routine phase of `frame`, whose scaled frame time is `delta`.
  void Tick(std::int64_t frame, float delta);
  /// Routines started and not yet ended or stopped.
  std::size_t active() const;

 private:
  void Step(RoutineTask& task);
  void Kill(std::unique_ptr<RoutineTask>& slot);
  void Halt(std::unique_ptr<RoutineTask>& slot);
  void Compact();

  std::vector<std::unique_ptr<RoutineTask>> tasks_;
  // Tasks of routines that ended, kept for the next ones started.
  std::vector<std::unique_ptr<RoutineTask>> spare_;
  RoutineId next_id_ = 1;
};

/// Delayed calls of one scene (Component::Invoke).
class DelayedCalls {
 public:
  DelayedCallId Add(Component& owner, std::function<void()> call, float delay);
  void Cancel(DelayedCallId id);
  void CancelAll(const Component& owner);
  void Tick(std::int64_t frame, float delta);
  std::size_t pending() const { return calls_.size(); }

 private:
  struct Call {
    ObjHandle owner;
    DelayedCallId id;
    std::function<void()> call;
    double remaining;
    std::int64_t added_frame;
    bool cancelled = false;
  };
  std::vector<Call> calls_;
  DelayedCallId next_id_ = 1;
};

}  // namespace platform::core
