#pragma once

#include <glm/vec3.hpp>

namespace platform::core {

/// A half-line from `origin`; `direction` is unit length.
struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};

  glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace platform::core
