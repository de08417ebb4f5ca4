#pragma once

#include <glm/vec2.hpp>

#include "platform/core/Component.h"

namespace platform::ui {

/// A rectangle of the 1080 x 1920 reference layout (origin bottom-left): its anchored position
/// is where its pivot sits relative to its anchor point.
class LayoutRect : public core::Behaviour<LayoutRect> {
 public:
  glm::vec2 anchored_position() const { return anchored_position_; }
  void SetAnchoredPosition(glm::vec2 position) { anchored_position_ = position; }
  glm::vec2 size() const { return size_; }
  void SetSize(glm::vec2 size) { size_ = size; }

 private:
  glm::vec2 anchored_position_{0.0f};
  glm::vec2 size_{100.0f, 100.0f};
};

}  // namespace platform::ui
