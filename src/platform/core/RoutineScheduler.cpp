#include "platform/core/RoutineScheduler.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace platform::core {
namespace {

// Sums of float frame times drift; a wait that is due within this margin is due.
constexpr double kDueMargin = 1e-6;

Component* OwnerOf(ObjHandle handle) { return static_cast<Component*>(Object::Resolve(handle)); }

bool OwnerDying(ObjHandle handle) {
  const Component* owner = OwnerOf(handle);
  return !owner || owner->destroy_pending();
}

}  // namespace

RoutineScheduler::~RoutineScheduler() {
  for (auto& slot : tasks_) {
    if (slot) Kill(slot);
  }
}

RoutineId RoutineScheduler::Start(Component& owner, Routine routine) {
  if (!routine.valid() || routine.done()) return 0;
  std::unique_ptr<RoutineTask> task;
  if (spare_.empty()) {
    task = std::make_unique<RoutineTask>();
  } else {
    task = std::move(spare_.back());
    spare_.pop_back();
  }
  task->owner = owner.handle();
  task->id = next_id_++;
  task->current = routine.handle_;
  routine.handle_.promise().task = task.get();
  task->root = std::move(routine);
  RoutineTask& ref = *task;
  tasks_.push_back(std::move(task));
  ++owner.routine_count_;
  Step(ref);
  // The first step may have ended or stopped the routine; the slot is still at the back unless
  // the step started more routines, so look it up.
  const RoutineId id = ref.id;
  auto it = std::find_if(tasks_.begin(), tasks_.end(),
                         [id](const auto& slot) { return slot && slot->id == id; });
  if (it != tasks_.end() && ((*it)->finished || (*it)->stop_requested)) {
    Kill(*it);
    return 0;
  }
  return it != tasks_.end() ? id : 0;
}

void RoutineScheduler::Reserve(std::size_t routines) {
  // Within a tick, the slots of routines that ended wait for the compaction while new ones are
  // added after them.
  tasks_.reserve(2 * routines);
  spare_.reserve(routines);
  for (std::size_t made = active() + spare_.size(); made < routines; ++made)
    spare_.push_back(std::make_unique<RoutineTask>());
}

void RoutineScheduler::Step(RoutineTask& task) {
  task.wait = RoutineTask::Wait::kNone;
  task.running = true;
  do {
    task.hop = false;
    task.current.resume();
  } while (task.hop);
  task.running = false;
}

void RoutineScheduler::Kill(std::unique_ptr<RoutineTask>& slot) {
  if (Component* owner = OwnerOf(slot->owner)) --owner->routine_count_;
  std::unique_ptr<RoutineTask> task = std::move(slot);
  *task = RoutineTask();  // destroys the coroutine frames, running their locals' destructors
  spare_.push_back(std::move(task));
}

void RoutineScheduler::Halt(std::unique_ptr<RoutineTask>& slot) {
  // A routine cannot destroy its own running frame; it goes as soon as it suspends.
  if (slot->running) {
    slot->stop_requested = true;
  } else {
    Kill(slot);
  }
}

void RoutineScheduler::Stop(RoutineId id) {
  for (auto& slot : tasks_) {
    if (slot && slot->id == id) return Halt(slot);
  }
}

void RoutineScheduler::StopAll(const Component& owner) {
  if (owner.routine_count_ == 0) return;
  const ObjHandle handle = owner.handle();
  for (auto& slot : tasks_) {
    if (slot && slot->owner == handle) Halt(slot);
  }
}

void RoutineScheduler::Tick(std::int64_t frame, float delta) {
  const std::size_t count = tasks_.size();
  for (std::size_t i = 0; i < count; ++i) {
    RoutineTask* task = tasks_[i].get();
    if (!task || task->wait_frame == frame || OwnerDying(task->owner)) continue;
    if (task->wait == RoutineTask::Wait::kSeconds) {
      task->remaining -= delta;
      if (task->remaining > kDueMargin) continue;
    }
    Step(*task);
    // Index again: the step may have started routines and grown the vector.
    if (tasks_[i] && (tasks_[i]->finished || tasks_[i]->stop_requested)) Kill(tasks_[i]);
  }
  Compact();
}

std::size_t RoutineScheduler::active() const {
  return static_cast<std::size_t>(std::count_if(tasks_.begin(), tasks_.end(),
                                                [](const auto& slot) { return slot != nullptr; }));
}

void RoutineScheduler::Compact() {
  std::erase_if(tasks_, [](const auto& slot) { return !slot; });
}

DelayedCallId DelayedCalls::Add(Component& owner, std::function<void()> call, float delay) {
  const DelayedCallId id = next_id_++;
  calls_.push_back({owner.handle(), id, std::move(call), delay, Time::frame_count()});
  return id;
}

void DelayedCalls::Cancel(DelayedCallId id) {
  for (Call& call : calls_) {
    if (call.id == id) call.cancelled = true;
  }
}

void DelayedCalls::CancelAll(const Component& owner) {
  for (Call& call : calls_) {
    if (call.owner == owner.handle()) call.cancelled = true;
  }
}

void DelayedCalls::Tick(std::int64_t frame, float delta) {
  const std::size_t count = calls_.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (calls_[i].cancelled || calls_[i].added_frame == frame) continue;
    if (!OwnerOf(calls_[i].owner)) {
      calls_[i].cancelled = true;
      continue;
    }
    if (OwnerDying(calls_[i].owner)) continue;
    calls_[i].remaining -= delta;
    if (calls_[i].remaining > kDueMargin) continue;
    calls_[i].cancelled = true;
    // Move out first: the call may add calls and reallocate the vector.
    std::function<void()> call = std::move(calls_[i].call);
    call();
  }
  std::erase_if(calls_, [](const Call& call) { return call.cancelled; });
}

}  // namespace platform::core
