#pragma once

#include <string>
#include <string_view>

namespace platform::core {

class GameObject;
class Scene;
class Transform;

/// Templates registered under a path ("Prefabs/Privacy UI"), as loadable resources. The game
/// registers them while it builds its scene. Entries are weak: a template destroyed with its
/// scene (Scene::Reload included) no longer loads until the next build registers it again.
/// The registry is per thread, like the scene it serves.
class Resources {
 public:
  /// Registers (or replaces) the template under `path`.
  static void Register(std::string path, GameObject& original);
  /// The template registered under `path`, or nullptr.
  static GameObject* Load(std::string_view path);
  static void Unregister(std::string_view path);
  /// A copy of the template under `path`, made by `scene` (as Scene::Instantiate), or nullptr
  /// when nothing live is registered there or the template belongs to another scene; the caller
  /// says what is missing.
  static GameObject* Instantiate(Scene& scene, std::string_view path, Transform* parent = nullptr);
};

}  // namespace platform::core
