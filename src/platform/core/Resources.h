#pragma once

#include <string>
#include <string_view>

namespace platform::core {

class GameObject;

/// Templates registered under a path ("Prefabs/Privacy UI"), as loadable resources. Entries are
/// weak: a template destroyed with its scene no longer loads.
class Resources {
 public:
  /// Registers (or replaces) the template under `path`.
  static void Register(std::string path, GameObject& original);
  /// The template registered under `path`, or nullptr.
  static GameObject* Load(std::string_view path);
  static void Unregister(std::string_view path);
};

}  // namespace platform::core
