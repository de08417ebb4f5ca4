#include "scene/PlaceRect.h"

#include <utility>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/widgets/LayoutRect.h"

namespace scene {

platform::core::GameObject& PlaceRect(platform::core::Scene& scene,
                                      platform::core::GameObject* parent, std::string name,
                                      glm::vec2 position, glm::vec2 size) {
  platform::core::GameObject& object = scene.CreateObject(std::move(name), parent);
  auto& rect = object.AddComponent<platform::ui::LayoutRect>();
  rect.SetAnchoredPosition(position);
  rect.SetSize(size);
  return object;
}

}  // namespace scene
