#pragma once

#include <glm/vec4.hpp>

#include "platform/core/Component.h"
#include "platform/render/DrawSlot.h"

namespace platform::render {

/// The selection highlight around an object's meshes; drawn while the component is enabled.
class Outline : public core::Behaviour<Outline> {
 public:
  glm::vec4 color{1};
  /// In pixels.
  float width = 2.0f;

  /// Kept by the DrawList.
  DrawSlot draw_slot;

 protected:
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace platform::render
