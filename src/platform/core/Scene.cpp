/*
 * Owns a scene's object trees and takes their components through waking, frames and destruction.
 * Step runs one frame in a fixed order, starting the scene if needed. Activity changes go through
 * Wake and Sleep to Enable and Disable, which keep `on_`, the start queue and the hook lists in
 * agreement, so a component's per-frame hooks begin after it is started. Destroy marks and queues,
 * and FlushDestroyed frees late in the frame. Templates sit in a list of their own and do not
 * wake; Instantiate clones a tree, numbers its components and then wakes it.
 */
#include "platform/core/Scene.h"

#include <algorithm>

#include "platform/core/Assert.h"
#include "platform/core/Time.h"

namespace platform::core {
namespace {

// A long hitch must not make the next frame run hundreds of fixed steps.
constexpr int kMaxFixedStepsPerFrame = 8;

}  // namespace

Scene::Scene() { Time::Reset(); }

// Every root is retired before the first OnDestroy, so that hook finds the whole scene disabled.
// With `tearing_down_` set, Destroy calls made by hooks are dropped.
Scene::~Scene() {
  tearing_down_ = true;
  for (auto& root : roots_) RetireTree(*root);
  for (auto& root : roots_) NotifyDestroyed(*root);
  start_queue_.clear();
  roots_.clear();
  templates_.clear();
  systems_.clear();
}

// ---------------------------------------------------------------------------------------------
// Building

GameObject& Scene::CreateObject(std::string name, GameObject* parent) {
  auto object = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& ref = *object;
  if (parent) {
    ref.parent_ = parent;
    ref.is_template_ = parent->is_template_;
    parent->children_.push_back(std::move(object));
  } else {
    roots_.push_back(std::move(object));
  }
  return ref;
}

GameObject& Scene::CreateTemplate(std::string name) {
  auto object = std::make_unique<GameObject>(*this, std::move(name));
  object->is_template_ = true;
  GameObject& ref = *object;
  templates_.push_back(std::move(object));
  return ref;
}

void Scene::Attach(GameObject& object, std::unique_ptr<Component> component) {
  Component& ref = *component;
  ref.SetOwner(object);
  object.components_.push_back(std::move(component));
  if (object.is_template_) return;
  Register(ref);
  if (running_ && object.active_in_hierarchy()) {
    ref.awoken_ = true;
    ref.Awake();
    Enable(ref);
  }
}

// The number is the component's key in the hook lists: StartRunning adds under it and StopRunning
// removes by it, so no two listed components may share one.
void Scene::Register(Component& component) { component.creation_order_ = next_creation_order_++; }

std::size_t Scene::IndexOf(const Component& component) {
  const auto& list = component.game_object().components_;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == &component) return i;
  }
  MB_ASSERT(false, "component not on its object");
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Hierarchy

ObjectList& Scene::SiblingsOf(const GameObject& object) {
  if (object.parent_) return object.parent_->children_;
  const bool in_roots = std::any_of(roots_.begin(), roots_.end(),
                                    [&](const auto& root) { return root.get() == &object; });
  return in_roots ? roots_ : templates_;
}

std::unique_ptr<GameObject> Scene::Detach(GameObject& object) {
  auto& siblings = SiblingsOf(object);
  auto it = std::find_if(siblings.begin(), siblings.end(),
                         [&](const auto& sibling) { return sibling.get() == &object; });
  MB_ASSERT(it != siblings.end(), "object not found among its siblings");
  std::unique_ptr<GameObject> owned = std::move(*it);
  siblings.erase(it);
  object.parent_ = nullptr;
  return owned;
}

void Scene::Reparent(GameObject& object, GameObject* new_parent) {
  // Read before Detach clears the parent link. Moving an active object under an inactive parent
  // gives true then false, so it sleeps; moving it back wakes it.
  const bool was_active = object.active_in_hierarchy();
  std::unique_ptr<GameObject> owned = Detach(object);
  if (new_parent) {
    object.parent_ = new_parent;
    new_parent->children_.push_back(std::move(owned));
  } else {
    roots_.push_back(std::move(owned));
  }
  if (!running_ || object.is_template_) return;
  const bool now_active = object.active_in_hierarchy();
  if (was_active && !now_active) Sleep(object);
  if (!was_active && now_active) Wake(object);
}

void Scene::SetActive(GameObject& object, bool active) {
  if (object.active_self_ == active) return;
  // Hooks follow the state in the hierarchy, not the flag: switching on a child of an inactive
  // parent gives false before and after, so it wakes later, when Wake comes down from the parent.
  const bool was_active = object.active_in_hierarchy();
  object.active_self_ = active;
  if (!running_ || object.is_template_ || object.destroy_pending_) return;
  const bool now_active = object.active_in_hierarchy();
  if (was_active && !now_active) Sleep(object);
  if (!was_active && now_active) Wake(object);
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void Scene::Begin() {
  if (running_) return;
  // Set before the first Wake, so what an Awake adds wakes through Attach or Instantiate. The loop
  // can therefore stop at the old count; its second bound covers hooks that remove roots.
  running_ = true;
  const std::size_t count = roots_.size();
  for (std::size_t i = 0; i < count && i < roots_.size(); ++i) {
    GameObject& root = *roots_[i];
    if (root.active_self()) Wake(root);
  }
}

// Runs the object's Awakes, then its enables, then its children, so OnEnable comes after the Awake
// of sibling components. Activity is tested again each round because a hook may switch the object
// off, which ends the walk.
void Scene::Wake(GameObject& object) {
  auto& components = object.components_;
  // Index loops: a hook may add components or objects.
  for (std::size_t i = 0; i < components.size() && object.active_in_hierarchy(); ++i) {
    Component& component = *components[i];
    if (!component.awoken_ && !component.destroy_pending_) {
      component.awoken_ = true;
      component.Awake();
    }
  }
  for (std::size_t i = 0; i < components.size() && object.active_in_hierarchy(); ++i) {
    Enable(*components[i]);
  }
  for (std::size_t i = 0; i < object.children_.size() && object.active_in_hierarchy(); ++i) {
    GameObject& child = *object.children_[i];
    if (child.active_self()) Wake(child);
  }
}

// Routines are stopped for good here, while delayed calls are left to run down; Retire is what
// cancels those.
void Scene::Sleep(GameObject& object) {
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component& component = *object.components_[i];
    Disable(component);
    routines_.StopAll(component);
  }
  for (std::size_t i = 0; i < object.children_.size(); ++i) {
    GameObject& child = *object.children_[i];
    if (child.active_self()) Sleep(child);
  }
}

// Does nothing unless the component is enabled, awake, not yet on and on an active object, so
// callers may repeat it. A first enable queues Start, and RunStarts then lists the hooks; a
// component that has started before rejoins its lists right away.
void Scene::Enable(Component& component) {
  if (!component.enabled_ || component.on_ || component.destroy_pending()) return;
  if (!component.awoken_ || !component.game_object().active_in_hierarchy()) return;
  component.on_ = true;
  if (component.started_) StartRunning(component);
  component.OnEnable();
  // Enabling, disabling and enabling again before the queue runs leaves one entry, because
  // `start_queued_` stays set until RunStarts takes it.
  if (!component.started_ && !component.start_queued_) {
    component.start_queued_ = true;
    start_queue_.push_back(&component);
  }
}

void Scene::Disable(Component& component) {
  if (!component.on_) return;
  component.on_ = false;
  if (component.started_) StopRunning(component);
  component.OnDisable();
}

// List 0 holds FixedUpdate, 1 Update and 2 LateUpdate, the order RunComponents also uses. With
// `hooks_unused_` at 5 (binary 101), just the bit of value 2 passes and the component joins list 1
// alone.
void Scene::StartRunning(Component& component) {
  for (int h = 0; h < 3; ++h) {
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << h);
    if ((component.hooks_unused_ & bit) == 0 && (component.hooks_listed_ & bit) == 0) {
      hook_lists_[h].Add(component, component.creation_order_);
      component.hooks_listed_ |= bit;
    }
  }
}

void Scene::StopRunning(Component& component) {
  for (int h = 0; h < 3; ++h) {
    if (component.hooks_listed_ & (1u << h)) hook_lists_[h].Remove(component.creation_order_);
  }
  component.hooks_listed_ = 0;
}

void Scene::RunStarts() {
  // Starts may enable more components; those start in this same pass.
  for (std::size_t i = 0; i < start_queue_.size(); ++i) {
    Component* component = start_queue_[i].get();
    if (!component) continue;
    component->start_queued_ = false;
    if (component->on_ && !component->started_ && !component->destroy_pending()) {
      // Both steps come before Start: if Start disables the component, Disable sees `started_` and
      // takes it off the lists again.
      component->started_ = true;
      StartRunning(*component);
      component->Start();
    }
  }
  start_queue_.clear();
}

template <class Hook>
void Scene::RunComponents(std::uint8_t hook_bit, Hook hook) {
  const int h = hook_bit == Component::kFixedUpdateHook ? 0
                : hook_bit == Component::kUpdateHook    ? 1
                                                        : 2;
  HookList& list = hook_lists_[h];
  // Components created during the pass join in the next one: they have not started yet.
  list.Run([&](Component& component) {
    if ((component.hooks_unused_ & hook_bit) == 0) hook(component);
    // Tested again after the call, since the bit may get set while the hook runs. The component
    // then leaves this list, and StartRunning does not add it back while the bit is set.
    if (component.hooks_unused_ & hook_bit) {
      list.Remove(component.creation_order_);
      component.hooks_listed_ &= static_cast<std::uint8_t>(~hook_bit);
    }
  });
}

void Scene::RunFixedSteps() {
  const double step = Time::fixed_delta_time();
  fixed_accumulator_ += Time::delta_time();
  int steps = 0;
  while (fixed_accumulator_ + 1e-7 >= step && steps < kMaxFixedStepsPerFrame) {
    Time::EnterFixedStep(true);
    RunComponents(Component::kFixedUpdateHook,
                  [](Component& component) { component.FixedUpdate(); });
    RunSystems(FramePhase::kFixedStep);
    Time::EnterFixedStep(false);
    fixed_accumulator_ -= step;
    ++steps;
  }
  // After a long hitch the backlog is dropped: 1.0 accumulated at 0.02 a step runs 8 steps, and
  // the 0.84 left is cut to 0.02, one step.
  if (steps == kMaxFixedStepsPerFrame) fixed_accumulator_ = std::min(fixed_accumulator_, step);
  fixed_accumulator_ = std::max(fixed_accumulator_, 0.0);
}

void Scene::RunSystems(FramePhase phase) {
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].second->Run(phase);
}

void Scene::Step(float unscaled_delta) {
  if (!running_) Begin();
  stepping_ = true;
  Time::BeginFrame(unscaled_delta);
  const std::int64_t frame = Time::frame_count();
  RunSystems(FramePhase::kInput);
  RunStarts();
  RunFixedSteps();
  RunComponents(Component::kUpdateHook, [](Component& component) { component.Update(); });
  delayed_calls_.Tick(frame, Time::delta_time());
  routines_.Tick(frame, Time::delta_time());
  RunSystems(FramePhase::kTween);
  RunSystems(FramePhase::kAnimation);
  RunComponents(Component::kLateUpdateHook, [](Component& component) { component.LateUpdate(); });
  RunSystems(FramePhase::kLate);
  RunSystems(FramePhase::kRender);
  // Comes after rendering, so what a hook destroys stays in memory through the phases above, and
  // the end-of-frame systems run with it gone.
  FlushDestroyed();
  RunSystems(FramePhase::kEndOfFrame);
  stepping_ = false;
}

// ---------------------------------------------------------------------------------------------
// Instantiation

std::unique_ptr<GameObject> Scene::CloneTree(const GameObject& original, GameObject* parent,
                                             CopyRecorder& recorder) {
  // The copy is built outside the scene's lists and the template flag is not carried over, so a
  // clone of a template can wake. InstantiateTree numbers and wakes it once the tree is complete.
  auto copy = std::make_unique<GameObject>(*this, original.name_);
  copy->tag_ = original.tag_;
  copy->active_self_ = original.active_self_;
  copy->parent_ = parent;
  copy->transform_.CopyLocalFrom(original.transform_);
  recorder.Pair(original, *copy);
  for (const auto& component : original.components_) {
    std::unique_ptr<Component> clone = component->Clone();
    clone->SetOwner(*copy);
    recorder.Pair(*component, *clone);
    copy->components_.push_back(std::move(clone));
  }
  for (const auto& child : original.children_) {
    copy->children_.push_back(CloneTree(*child, copy.get(), recorder));
  }
  return copy;
}

void Scene::RegisterTree(GameObject& object) {
  for (auto& component : object.components_) Register(*component);
  for (auto& child : object.children_) RegisterTree(*child);
}

GameObject& Scene::Instantiate(const GameObject& original, Transform* parent) {
  return InstantiateTree(original, parent, nullptr, nullptr);
}

GameObject& Scene::Instantiate(const GameObject& original, glm::vec3 position, glm::quat rotation,
                               Transform* parent) {
  return InstantiateTree(original, parent, &position, &rotation);
}

GameObject& Scene::InstantiateTree(const GameObject& original, Transform* parent,
                                   const glm::vec3* position, const glm::quat* rotation) {
  GameObject* parent_object = parent ? &parent->game_object() : nullptr;
  CopyRecorder recorder;
  std::unique_ptr<GameObject> copy = CloneTree(original, parent_object, recorder);
  recorder.Remap();
  GameObject& ref = *copy;
  RegisterTree(ref);
  if (parent_object) {
    parent_object->children_.push_back(std::move(copy));
  } else {
    roots_.push_back(std::move(copy));
  }
  // Placed before it wakes, so Awake already sees the final pose.
  if (position) ref.transform().SetPosition(*position);
  if (rotation) ref.transform().SetRotation(*rotation);
  if (running_ && ref.active_in_hierarchy()) Wake(ref);
  return ref;
}

// ---------------------------------------------------------------------------------------------
// Destruction

// What waits for destruction runs no more hooks, so it leaves the hook lists at once.
void Scene::MarkDestroyPending(GameObject& object) {
  // Marking the whole tree makes a later Destroy of a child return early, so the tree is torn down
  // once, through its top object.
  object.destroy_pending_ = true;
  for (auto& component : object.components_) StopRunning(*component);
  for (auto& child : object.children_) MarkDestroyPending(*child);
}

void Scene::Destroy(GameObject& object) {
  if (tearing_down_ || object.destroy_pending_) return;
  MarkDestroyPending(object);
  destroy_objects_.push_back(&object);
}

void Scene::Destroy(Component& component) {
  if (tearing_down_ || component.destroy_pending()) return;
  component.destroy_pending_ = true;
  StopRunning(component);
  destroy_components_.push_back(&component);
}

void Scene::Retire(Component& component) {
  // Disable comes first, so routines and delayed calls that OnDisable starts are stopped with the
  // rest.
  Disable(component);
  routines_.StopAll(component);
  delayed_calls_.CancelAll(component);
}

void Scene::TearDownTree(GameObject& object) {
  // Everything in the tree is disabled before anything in it is told it is destroyed.
  RetireTree(object);
  NotifyDestroyed(object);
}

void Scene::RetireTree(GameObject& object) {
  for (auto& component : object.components_) Retire(*component);
  for (auto& child : object.children_) RetireTree(*child);
}

void Scene::NotifyDestroyed(GameObject& object) {
  for (auto& component : object.components_) {
    if (component->awoken_) component->OnDestroy();
  }
  for (auto& child : object.children_) NotifyDestroyed(*child);
}

void Scene::FlushDestroyed() {
  // OnDestroy may destroy more; keep going until nothing is left.
  while (!destroy_objects_.empty() || !destroy_components_.empty()) {
    // Swapped with lists kept from the last flush, so neither side's storage is given up.
    std::vector<ObjRef<Component>>& components = flushing_components_;
    // The swap also leaves an empty list for requests made by OnDestroy, so they do not disturb
    // this loop and the outer one picks them up.
    components.swap(destroy_components_);
    for (const ObjRef<Component>& ref : components) {
      Component* component = ref.get();
      if (!component) continue;
      Retire(*component);
      if (component->awoken_) component->OnDestroy();
      auto& list = component->game_object().components_;
      // Erasing frees the component. Because it leaves its object here, an object destroyed in the
      // same frame does not notify it again in TearDownTree.
      std::erase_if(list, [&](const auto& owned) { return owned.get() == component; });
    }
    components.clear();
    std::vector<ObjRef<GameObject>>& objects = flushing_objects_;
    objects.swap(destroy_objects_);
    for (const ObjRef<GameObject>& ref : objects) {
      GameObject* object = ref.get();
      if (!object) continue;
      TearDownTree(*object);
      Detach(*object);  // the returned owner frees the tree here
    }
    objects.clear();
  }
}

// ---------------------------------------------------------------------------------------------
// Scene changes

void Scene::KeepAcrossLoads(GameObject& object) {
  GameObject* root = &object;
  while (root->parent_) root = root->parent_;
  root->kept_ = true;
}

void Scene::SetAsLastRoot(GameObject& object) {
  MB_ASSERT(!stepping_, "Scene::SetAsLastRoot inside a frame");
  GameObject* root = &object;
  while (root->parent_) root = root->parent_;
  const auto it =
      std::find_if(roots_.begin(), roots_.end(), [root](const auto& r) { return r.get() == root; });
  // Keeps the other roots in order: A, B, C with A moved becomes B, C, A. A template is not in
  // `roots_`, so nothing moves for it.
  if (it != roots_.end()) std::rotate(it, it + 1, roots_.end());
}

void Scene::Reload(const std::function<void(Scene&)>& build) {
  MB_ASSERT(!stepping_, "Scene::Reload inside a frame");
  // Comes first because Unload passes over objects already pending and then frees them with the
  // rest, which would skip their OnDisable and OnDestroy.
  FlushDestroyed();
  Unload();
  for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i].second->OnUnload();
  // `running_` is false here, so what `build` creates is assembled without waking. Begin then
  // wakes it; kept roots are visited again, but `awoken_` and `on_` hold back a second Awake or
  // OnEnable.
  build(*this);
  ++load_count_;
  Begin();
}

void Scene::Unload() {
  // Still running in the first pass, so the old scene's hooks act as in any teardown and what
  // they make wakes and goes in the second pass; what that one makes never wakes and goes
  // unannounced.
  for (int pass = 0; pass < 2; ++pass) {
    // Collected first because hooks may add roots during the walk. The pointers hold, as no tree
    // is freed until both passes are over, and the pending mark keeps this pass's objects out of
    // the next.
    std::vector<GameObject*> doomed;
    for (const auto& root : roots_) {
      if (!root->kept_ && !root->destroy_pending_) doomed.push_back(root.get());
    }
    for (const auto& original : templates_) {
      if (!original->kept_ && !original->destroy_pending_) doomed.push_back(original.get());
    }
    if (doomed.empty()) break;
    if (pass == 1) running_ = false;
    for (GameObject* object : doomed) MarkDestroyPending(*object);
    tearing_down_ = true;
    for (GameObject* object : doomed) RetireTree(*object);
    for (GameObject* object : doomed) NotifyDestroyed(*object);
    tearing_down_ = false;
  }
  running_ = false;
  std::erase_if(roots_, [](const auto& root) { return !root->kept_; });
  std::erase_if(templates_, [](const auto& original) { return !original->kept_; });
}

GameObject* Scene::Find(std::string_view path) const {
  const std::size_t slash = path.find('/');
  const std::string_view root_name = path.substr(0, slash);
  for (const auto& root : roots_) {
    if (root->name() != root_name) continue;
    if (slash == std::string_view::npos) return root.get();
    // For "UI/Panel/Title" the root is "UI" and "Panel/Title" is looked up below it. If that fails
    // the loop goes on, so another root of the same name gets its turn.
    Transform* found = root->transform().Find(path.substr(slash + 1));
    if (found) return &found->game_object();
  }
  return nullptr;
}

}  // namespace platform::core
