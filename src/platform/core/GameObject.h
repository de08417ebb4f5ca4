#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/BlockPool.h"
#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace platform::core {

class GameObject;
class Scene;

// A tree's lists live in the block pool too, so a copy's lists reuse those of one destroyed.
using ObjectList =
    std::vector<std::unique_ptr<GameObject>, BlockAllocator<std::unique_ptr<GameObject>>>;
using ComponentList =
    std::vector<std::unique_ptr<Component>, BlockAllocator<std::unique_ptr<Component>>>;

/// A node of the scene graph: name, tag, active flag, a transform, components and children.
/// Owned by its parent, or by the scene when it is a root; never constructed by game code
/// (use Scene::CreateObject, Scene::Instantiate).
class GameObject final : public Object {
 public:
  GameObject(Scene& scene, std::string name);
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const;
  /// Deactivating calls OnDisable on the tree's running components and stops their routines;
  /// activating wakes components that never woke and calls OnEnable.
  void SetActive(bool active);

  /// A template is an inactive-by-nature tree that only serves as the original for
  /// Instantiate; its components never receive lifecycle calls.
  bool is_template() const { return is_template_; }
  /// True from Destroy until the end of the frame, when the object goes away.
  bool destroy_pending() const { return destroy_pending_; }
  /// Set on a root by Scene::KeepAcrossLoads.
  bool kept_across_loads() const { return kept_; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }
  GameObject* parent() const { return parent_; }
  const ObjectList& children() const { return children_; }
  const ComponentList& components() const { return components_; }

  /// Adds a component; in a running scene it wakes at once (if the object is active).
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *component;
    Attach(std::move(component));
    return ref;
  }

  template <class T>
  T* GetComponent() const {
    for (const auto& component : components_) {
      if (auto* match = dynamic_cast<T*>(component.get())) return match;
    }
    return nullptr;
  }

  /// First match in this object or its descendants (depth first); inactive objects are skipped
  /// unless `include_inactive`.
  template <class T>
  T* GetComponentInChildren(bool include_inactive = false) const {
    if (!include_inactive && !active_in_hierarchy() && !is_template_) return nullptr;
    if (T* own = GetComponent<T>()) return own;
    for (const auto& child : children_) {
      if (T* found = child->GetComponentInChildren<T>(include_inactive)) return found;
    }
    return nullptr;
  }

  template <class T>
  std::vector<T*> GetComponentsInChildren(bool include_inactive = false) const {
    std::vector<T*> found;
    GetComponentsInChildren(found, include_inactive);
    return found;
  }
  /// The same into `found` (emptied first), for a caller that reuses its vector every frame.
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& found, bool include_inactive = false) const {
    found.clear();
    if (include_inactive || is_template_ || active_in_hierarchy()) {
      CollectInChildren(found, include_inactive);
    }
  }

  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* object = this; object; object = object->parent_) {
      if (T* found = object->GetComponent<T>()) return found;
    }
    return nullptr;
  }

 private:
  friend class Scene;
  friend class Transform;

  void Attach(std::unique_ptr<Component> component);

  template <class T>
  void CollectInChildren(std::vector<T*>& found, bool include_inactive) const {
    if (!include_inactive && !active_self() && !is_template_) return;
    for (const auto& component : components_) {
      if (auto* match = dynamic_cast<T*>(component.get())) found.push_back(match);
    }
    for (const auto& child : children_) child->CollectInChildren(found, include_inactive);
  }

  Scene* scene_;
  GameObject* parent_ = nullptr;
  ObjectList children_;
  ComponentList components_;
  Transform transform_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool active_self_ = true;
  bool is_template_ = false;
  bool destroy_pending_ = false;
  bool kept_ = false;
};

}  // namespace platform::core
