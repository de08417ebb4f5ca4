#include "platform/core/GameObject.h"

#include "platform/core/Scene.h"

namespace platform::core {

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(&scene), transform_(*this), name_(std::move(name)) {}

// Children go first so that a component never outlives the objects below it.
GameObject::~GameObject() {
  children_.clear();
  components_.clear();
}

bool GameObject::active_in_hierarchy() const {
  if (is_template_) return false;
  for (const GameObject* object = this; object; object = object->parent_) {
    if (!object->active_self_) return false;
  }
  return true;
}

void GameObject::SetActive(bool active) { scene_->SetActive(*this, active); }

void GameObject::Attach(std::unique_ptr<Component> component) {
  scene_->Attach(*this, std::move(component));
}

}  // namespace platform::core
