#pragma once

#include <glm/vec4.hpp>

namespace platform::ui {

/// Colour as linear RGBA in [0, 1].
using Color = glm::vec4;

}  // namespace platform::ui
