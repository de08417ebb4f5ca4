/*
 * Connects a component to its object and passes its requests on to the scene, which runs the
 * routines and delayed calls under this component's name. SetOwner has to come first, because the
 * other methods go through owner_.
 */
#include "platform/core/Component.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace platform::core {

void Component::SetOwner(GameObject& owner) {
  owner_ = &owner;
  transform_ = &owner.transform();
}

Scene& Component::scene() const { return owner_->scene(); }

bool Component::destroy_pending() const { return destroy_pending_ || owner_->destroy_pending(); }

void Component::set_enabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  Scene& s = scene();
  // Before the scene runs, or in a template, only the flag is stored.
  if (!s.running() || owner_->is_template()) return;
  if (enabled) {
    s.Enable(*this);
  } else {
    s.Disable(*this);
  }
}

RoutineId Component::StartCoroutine(Routine routine) {
  // The object is tested, not enabled_, so a disabled component on an active object can still
  // start routines.
  if (!owner_->active_in_hierarchy()) {
    Log::Warning("A routine cannot start on the inactive object \"" + owner_->name() + "\"");
    return 0;
  }
  return scene().routines().Start(*this, std::move(routine));
}

void Component::StopCoroutine(RoutineId id) { scene().routines().Stop(id); }

void Component::StopAllCoroutines() { scene().routines().StopAll(*this); }

DelayedCallId Component::Invoke(std::function<void()> call, float delay) {
  return scene().delayed_calls().Add(*this, std::move(call), delay);
}

void Component::CancelInvoke() { scene().delayed_calls().CancelAll(*this); }

void Component::CancelInvoke(DelayedCallId id) { scene().delayed_calls().Cancel(id); }

}  // namespace platform::core
