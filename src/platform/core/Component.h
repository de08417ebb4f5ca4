#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/ObjRef.h"
#include "platform/core/Routine.h"

namespace platform::core {

class GameObject;
class Scene;
class Transform;

using RoutineId = std::uint64_t;
using DelayedCallId = std::uint64_t;

/// A behaviour attached to a game object. The scene calls the lifecycle hooks:
/// Awake once (when the object is first active), OnEnable/OnDisable as the component becomes
/// active-and-enabled or stops being so, Start once before the first Update, FixedUpdate per
/// fixed step, Update and LateUpdate per frame, OnDestroy when destroyed (if it ever woke).
/// Derive game components from Behaviour<Derived>, which supplies Clone.
class Component : public Object {
 public:
  ~Component() override = default;

  GameObject& game_object() const { return *owner_; }
  Transform& transform() const { return *transform_; }
  Scene& scene() const;

  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  bool is_active_and_enabled() const { return on_; }
  /// True from a Destroy of this component or its object until it goes at the end of the frame.
  bool destroy_pending() const;

  /// Runs the routine's first step at once; later steps run in the routine phase of the frames
  /// its waits name. The routine dies (is destroyed without resuming) when this component is
  /// destroyed, its object is deactivated, or it is stopped.
  RoutineId StartCoroutine(Routine routine);
  void StopCoroutine(RoutineId id);
  void StopAllCoroutines();

  /// Calls `call` in the first frame in which `delay` seconds of scaled time have passed.
  /// Dropped if this component is destroyed first.
  DelayedCallId Invoke(std::function<void()> call, float delay);
  void CancelInvoke();
  void CancelInvoke(DelayedCallId id);

  /// A fresh copy of this component's data members, for instantiating templates. References
  /// copied here are pointed into the new tree afterwards (see CopyRecorder).
  virtual std::unique_ptr<Component> Clone() const = 0;

 protected:
  Component() = default;
  // Copies settings only; the copy belongs to no object until the scene attaches it.
  Component(const Component& other) : Object(other), enabled_(other.enabled_) {}
  Component& operator=(const Component&) = delete;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The per-frame hooks most components leave alone: the first call of a default marks it, and
  // the scene stops calling it. An override must not call these base versions.
  virtual void FixedUpdate() { hooks_unused_ |= kFixedUpdateHook; }
  virtual void Update() { hooks_unused_ |= kUpdateHook; }
  virtual void LateUpdate() { hooks_unused_ |= kLateUpdateHook; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 private:
  friend class Scene;
  friend class GameObject;
  friend class RoutineScheduler;

  static constexpr std::uint8_t kFixedUpdateHook = 1;
  static constexpr std::uint8_t kUpdateHook = 2;
  static constexpr std::uint8_t kLateUpdateHook = 4;

  void SetOwner(GameObject& owner);

  GameObject* owner_ = nullptr;
  Transform* transform_ = nullptr;  // the owner's, kept so asking for it stays inline
  std::uint8_t hooks_unused_ = 0;
  std::uint8_t hooks_listed_ = 0;  // the scene's hook lists this component is in
  bool enabled_ = true;
  bool awoken_ = false;
  bool on_ = false;  // OnEnable ran and OnDisable has not
  bool started_ = false;
  bool start_queued_ = false;
  bool destroy_pending_ = false;
  std::uint64_t creation_order_ = 0;  // per scene; decides the order of the per-frame hooks
  int routine_count_ = 0;
};

/// Base for concrete components: copying through the derived copy constructor.
template <class Derived>
class Behaviour : public Component {
 public:
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

}  // namespace platform::core
