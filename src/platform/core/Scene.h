#pragma once

#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/HookList.h"
#include "platform/core/RoutineScheduler.h"
#include "platform/core/SceneSystem.h"

namespace platform::core {

/// Owns every game object of one scene and runs the frame loop:
///   input -> pending Starts -> fixed steps (FixedUpdate, then fixed-step systems) -> Update in
///   creation order -> delayed calls -> routines -> tweens -> animation -> LateUpdate -> late
///   systems -> render -> deferred destruction -> end-of-frame systems.
/// An object marked for destruction gets no more Update, routine steps or delayed calls; it stays
/// reachable until the end of the frame, after which every ObjRef to it reads as none.
/// One scene runs per thread at a time (Time and Random are per thread).
class Scene {
 public:
  Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;
  ~Scene();

  /// A new active object (a root when `parent` is null). In a running scene it wakes as soon
  /// as components are added to it.
  GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
  /// A new template root: an object tree that never runs and serves as Instantiate's original.
  GameObject& CreateTemplate(std::string name);

  /// Copies `original`'s tree (components through Clone) under `parent`; every reference the
  /// copy holds to an object of the original tree points at that object's copy, references to
  /// anything else stay as they are. In a running scene the copy's components get Awake and
  /// OnEnable at once and Start before their next Update. The copy is never a template.
  GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
  GameObject& Instantiate(const GameObject& original, glm::vec3 position, glm::quat rotation,
                          Transform* parent = nullptr);
  /// Copies the component's object and returns the copy's matching component.
  template <class T>
  T& Instantiate(const T& original, Transform* parent = nullptr) {
    GameObject& copy = Instantiate(original.game_object(), parent);
    return static_cast<T&>(*copy.components_[IndexOf(original)]);
  }

  /// Deferred to the end of the frame: OnDisable, then OnDestroy, then the object is gone.
  void Destroy(GameObject& object);
  void Destroy(Component& component);

  /// Wakes everything built so far: per object in order, Awake of its components, then OnEnable
  /// of the enabled ones. Step calls it if nobody did.
  void Begin();
  bool running() const { return running_; }
  /// One frame of `unscaled_delta` seconds.
  void Step(float unscaled_delta);

  /// Keeps the tree `object` belongs to (the whole tree of its root) through Reload. A kept tree
  /// put under an object that is not kept goes with that object. Copies are not kept.
  void KeepAcrossLoads(GameObject& object);

  /// Changes the scene in place, between frames (never from inside Step):
  ///   1. what waits for destruction goes;
  ///   2. every root and template that is not kept is torn down: all of them get OnDisable,
  ///      then OnDestroy, then they are freed, their routines and delayed calls with them
  ///      (what those hooks create is torn down after them);
  ///   3. each system hears OnUnload;
  ///   4. `build` creates the new scene's objects, which stay asleep while it runs;
  ///   5. they wake as in Begin: Awake, then OnEnable, object by object in order. Kept objects
  ///      get no second Awake, OnEnable or Start; they are already awake while `build` runs and
  ///      when the new objects wake, so a new object's Awake finds them. New components Start
  ///      in the next Step, before its Updates, where kept ones update first (creation order).
  /// Systems, time, kept objects' subscriptions, routines and delayed calls carry on.
  void Reload(const std::function<void(Scene&)>& build);
  /// Moves `object`'s root after every other root, so its interface tree is drawn over the
  /// others' and takes touches first. Updates keep their creation order. Between frames.
  void SetAsLastRoot(GameObject& object);
  /// Reloads done so far.
  int load_count() const { return load_count_; }

  /// The scene's name (for diagnostics and the SDK's reports); kept through Reload.
  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }

  /// A root by name, or a descendant by path ("Root/Child").
  GameObject* Find(std::string_view path) const;

  /// The first component of type T on an active object (roots in order, each tree depth
  /// first), whether the component is enabled or not; nullptr if none. Templates and what waits
  /// for destruction are skipped.
  template <class T>
  T* FindObjectOfType() const {
    for (const auto& root : roots_) {
      if (T* found = FindInTree<T>(*root)) return found;
    }
    return nullptr;
  }
  const ObjectList& roots() const { return roots_; }

  RoutineScheduler& routines() { return routines_; }
  DelayedCalls& delayed_calls() { return delayed_calls_; }

  /// The scene's single instance of system S, created on first use as S(Scene&).
  template <class S>
  S& Service() {
    if (S* existing = FindService<S>()) return *existing;
    auto system = std::make_unique<S>(*this);
    S& ref = *system;
    systems_.push_back({&kServiceKey<S>, std::move(system)});
    return ref;
  }
  template <class S>
  S* FindService() const {
    for (const auto& [key, system] : systems_) {
      if (key == &kServiceKey<S>) return static_cast<S*>(system.get());
    }
    return nullptr;
  }

 private:
  friend class GameObject;
  friend class Transform;
  friend class Component;

  template <class S>
  static constexpr char kServiceKey = 0;

  template <class T>
  static T* FindInTree(const GameObject& object) {
    if (!object.active_self() || object.destroy_pending()) return nullptr;
    for (const auto& component : object.components()) {
      auto* match = dynamic_cast<T*>(component.get());
      if (match && !component->destroy_pending()) return match;
    }
    for (const auto& child : object.children()) {
      if (T* found = FindInTree<T>(*child)) return found;
    }
    return nullptr;
  }

  static std::size_t IndexOf(const Component& component);
  ObjectList& SiblingsOf(const GameObject& object);
  std::unique_ptr<GameObject> Detach(GameObject& object);
  void Reparent(GameObject& object, GameObject* new_parent);
  void Attach(GameObject& object, std::unique_ptr<Component> component);
  void SetActive(GameObject& object, bool active);

  void Register(Component& component);
  void Wake(GameObject& object);
  void Sleep(GameObject& object);
  void Enable(Component& component);
  void Disable(Component& component);
  // A component runs from its Start (or, once started, its OnEnable) until its OnDisable.
  void StartRunning(Component& component);
  void StopRunning(Component& component);
  void Retire(Component& component);
  void TearDownTree(GameObject& object);
  void RetireTree(GameObject& object);
  void NotifyDestroyed(GameObject& object);
  void MarkDestroyPending(GameObject& object);

  std::unique_ptr<GameObject> CloneTree(const GameObject& original, GameObject* parent,
                                        CopyRecorder& recorder);
  void RegisterTree(GameObject& object);
  GameObject& InstantiateTree(const GameObject& original, Transform* parent,
                              const glm::vec3* position, const glm::quat* rotation);

  void RunStarts();
  void RunFixedSteps();
  template <class Hook>
  void RunComponents(std::uint8_t hook_bit, Hook hook);
  void FlushDestroyed();
  void Unload();
  void RunSystems(FramePhase phase);

  std::vector<std::pair<const void*, std::unique_ptr<SceneSystem>>> systems_;
  RoutineScheduler routines_;
  DelayedCalls delayed_calls_;
  ObjectList roots_;
  ObjectList templates_;
  std::vector<ObjRef<Component>> start_queue_;
  std::vector<ObjRef<GameObject>> destroy_objects_;
  std::vector<ObjRef<Component>> destroy_components_;
  std::vector<ObjRef<GameObject>> flushing_objects_;
  std::vector<ObjRef<Component>> flushing_components_;
  double fixed_accumulator_ = 0.0;
  // Per hook (FixedUpdate, Update, LateUpdate), the running components that may still use it,
  // in creation order.
  HookList hook_lists_[3];
  std::uint64_t next_creation_order_ = 0;
  std::string name_;
  int load_count_ = 0;
  bool running_ = false;
  bool stepping_ = false;
  bool tearing_down_ = false;
};

}  // namespace platform::core
