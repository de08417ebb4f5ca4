#include "platform/core/Component.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace platform::core {

Transform& Component::transform() const { return owner_->transform(); }

Scene& Component::scene() const { return owner_->scene(); }

bool Component::destroyPending() const { return destroy_pending_ || owner_->destroyPending(); }

void Component::set_enabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Scene& s = scene();
  if (!s.running() || owner_->isTemplate()) return;
  if (enabled) {
    s.Enable(*this);
  } else {
    s.Disable(*this);
  }
}

RoutineId Component::StartCoroutine(Routine routine) {
  if (!owner_->activeInHierarchy()) {
    Log::Warning("A routine cannot start on the inactive object \"" + owner_->name() + "\"");
    return 0;
  }
  return scene().routines().Start(*this, std::move(routine));
}

void Component::StopCoroutine(RoutineId id) { scene().routines().Stop(id); }

void Component::StopAllCoroutines() { scene().routines().StopAll(*this); }

DelayedCallId Component::Invoke(std::function<void()> call, float delay) {
  return scene().delayedCalls().Add(*this, std::move(call), delay);
}

void Component::CancelInvoke() { scene().delayedCalls().CancelAll(*this); }

void Component::CancelInvoke(DelayedCallId id) { scene().delayedCalls().Cancel(id); }

}  // namespace platform::core
