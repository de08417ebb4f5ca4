#include "platform/ui/LayoutGeometry.h"

#include <glm/common.hpp>

#include "platform/core/GameObject.h"
#include "platform/render/Screen.h"

namespace platform::ui {

glm::vec2 LayoutPosition(const LayoutRect& rect) {
  glm::vec2 position = rect.anchored_position();
  for (const core::GameObject* object = rect.game_object().parent(); object;
       object = object->parent()) {
    if (const auto* ancestor = object->GetComponent<LayoutRect>()) {
      position += ancestor->anchored_position();
    }
  }
  return position;
}

glm::vec2 ScreenToLayout(const render::Screen& screen, glm::vec2 pixels) {
  // On a screen 2400 high the factor is 0.8: pixel (540, 1200) becomes (432, 960).
  return pixels * (kLayoutHeight / static_cast<float>(screen.height()));
}

glm::vec2 LayoutToScreen(const render::Screen& screen, glm::vec2 layout) {
  return layout * (static_cast<float>(screen.height()) / kLayoutHeight);
}

bool Contains(const LayoutRect& rect, glm::vec2 layout_point) {
  const glm::vec2 offset = glm::abs(layout_point - LayoutPosition(rect));
  const glm::vec2 half = rect.size() * 0.5f;
  // Written so that a NaN point falls outside.
  return offset.x <= half.x && offset.y <= half.y;
}

}  // namespace platform::ui
