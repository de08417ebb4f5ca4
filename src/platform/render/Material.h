#pragma once

#include <glm/vec4.hpp>
#include <string>

namespace platform::render {

/// A surface look. Owned by the content loader; renderers and presets hold const Material*.
struct Material {
  std::string name;
  glm::vec4 color{1};
};

}  // namespace platform::render
