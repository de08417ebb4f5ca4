#pragma once

#include <glm/vec2.hpp>
#include <string>

namespace platform::core {
class GameObject;
class Scene;
}  // namespace platform::core

namespace scene {

// A new interface object with its rect: at `position` (layout units, from its parent's centre,
// or from the reference's bottom-left corner for a root's children) and `size`.
platform::core::GameObject& PlaceRect(platform::core::Scene& scene,
                                      platform::core::GameObject* parent, std::string name,
                                      glm::vec2 position, glm::vec2 size);

}  // namespace scene
