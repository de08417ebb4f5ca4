#pragma once

#include <functional>
#include <glm/vec2.hpp>
#include <string>

namespace platform::core {
class GameObject;
class Scene;
}  // namespace platform::core
namespace platform::ui {
class TextLabel;
}

namespace scene {

// A new interface object with its rect: at `position` (layout units, from its parent's centre,
// or from the reference's bottom-left corner for a root's children) and `size`.
platform::core::GameObject& PlaceRect(platform::core::Scene& scene,
                                      platform::core::GameObject* parent, std::string name,
                                      glm::vec2 position, glm::vec2 size);

// A text label, not yet styled, on a rect `width` wide and tall enough for text of `size`.
platform::ui::TextLabel& PlaceLabel(platform::core::Scene& scene,
                                    platform::core::GameObject& parent, std::string name,
                                    glm::vec2 position, float width, float size);

// A rect whose click runs `action`; its image, not yet styled, takes the touches it covers.
platform::core::GameObject& PlaceTouchable(platform::core::Scene& scene,
                                           platform::core::GameObject* parent, std::string name,
                                           glm::vec2 position, glm::vec2 size,
                                           std::function<void()> action);

}  // namespace scene
