/*
 * Keeps a per-thread map from path to a weak template reference and clones templates from it. A
 * destroyed template's entry stays in the map but loads as nullptr until it is replaced or
 * unregistered.
 */
#include "platform/core/Resources.h"

#include <map>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace platform::core {
namespace {

// std::less<> lets find take a string_view without building a string.
std::map<std::string, ObjRef<GameObject>, std::less<>>& table() {
  thread_local std::map<std::string, ObjRef<GameObject>, std::less<>> instance;
  return instance;
}

}  // namespace

void Resources::Register(std::string path, GameObject& original) {
  table()[std::move(path)] = &original;
}

GameObject* Resources::Load(std::string_view path) {
  auto it = table().find(path);
  return it != table().end() ? it->second.get() : nullptr;
}

void Resources::Unregister(std::string_view path) {
  auto it = table().find(path);
  if (it != table().end()) table().erase(it);
}

GameObject* Resources::Instantiate(Scene& scene, std::string_view path, Transform* parent) {
  GameObject* original = Load(path);
  if (!original || &original->scene() != &scene) return nullptr;
  return &scene.Instantiate(*original, parent);
}

}  // namespace platform::core
