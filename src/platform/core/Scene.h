#pragma once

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

  /// A root by name, or a descendant by path ("Root/Child").
  GameObject* Find(std::string_view path) const;
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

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

  static std::size_t IndexOf(const Component& component);
  std::vector<std::unique_ptr<GameObject>>& SiblingsOf(const GameObject& object);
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
  void RunSystems(FramePhase phase);

  std::vector<std::pair<const void*, std::unique_ptr<SceneSystem>>> systems_;
  RoutineScheduler routines_;
  DelayedCalls delayed_calls_;
  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<std::unique_ptr<GameObject>> templates_;
  std::vector<ObjRef<Component>> start_queue_;
  std::vector<ObjRef<GameObject>> destroy_objects_;
  std::vector<ObjRef<Component>> destroy_components_;
  double fixed_accumulator_ = 0.0;
  // Per hook (FixedUpdate, Update, LateUpdate), the running components that may still use it,
  // in creation order.
  HookList hook_lists_[3];
  std::uint64_t next_creation_order_ = 0;
  bool running_ = false;
  bool tearing_down_ = false;
};

}  // namespace platform::core
