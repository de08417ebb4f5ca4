/*
 * Creates scene objects with a layout rect and, on top of that, labels and clickable areas.
 * PlaceLabel and PlaceTouchable both go through PlaceRect, then add their own components to the
 * object it returns; styling is left to the caller.
 */
#include "scene/PlaceRect.h"

#include <utility>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/LayoutRect.h"
#include "platform/widgets/TextLabel.h"
#include "scene/HudAction.h"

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

platform::ui::TextLabel& PlaceLabel(platform::core::Scene& scene,
                                    platform::core::GameObject& parent, std::string name,
                                    glm::vec2 position, float width, float size) {
  // The height follows the text size: size 46 gives a rect 64.4 high.
  return PlaceRect(scene, &parent, std::move(name), position, {width, size * 1.4f})
      .AddComponent<platform::ui::TextLabel>();
}

platform::core::GameObject& PlaceTouchable(platform::core::Scene& scene,
                                           platform::core::GameObject* parent, std::string name,
                                           glm::vec2 position, glm::vec2 size,
                                           std::function<void()> action) {
  platform::core::GameObject& object = PlaceRect(scene, parent, std::move(name), position, size);
  object.AddComponent<platform::ui::Image>().raycast_target = true;
  auto& run = object.AddComponent<HudAction>();
  // The component owns the moved callable, so whatever it captures by reference must stay alive
  // for as long as the button can be clicked.
  run.action = std::move(action);
  // The listener is registered with the address of `run`, which sits on the same object as the
  // button; the action is already stored by then.
  object.AddComponent<platform::ui::Button>().on_click().Add(&run, &HudAction::Run);
  return object;
}

}  // namespace scene
