#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/tween/Tweens.h"

namespace platform::core {
class Transform;
}
namespace platform::ui {
class Image;
class LayoutRect;
class TextLabel;
}  // namespace platform::ui

/// Tweens of the scene the target lives in, from the target's value when the tween first runs
/// to `to` over `duration` seconds of scaled time (OutQuad unless set otherwise).
namespace platform::tween {

Tween& Move(core::Transform& target, glm::vec3 to, float duration);
Tween& LocalMove(core::Transform& target, glm::vec3 to, float duration);
/// Each Euler angle (degrees) turns the short way round to its end value.
Tween& LocalRotate(core::Transform& target, glm::vec3 to_degrees, float duration);
/// Uniform: all three axes of the local scale end at `to`.
Tween& Scale(core::Transform& target, float to, float duration);
Tween& AnchorMove(ui::LayoutRect& target, glm::vec2 to, float duration);
Tween& Fade(ui::Image& target, float to_alpha, float duration);
Tween& Fade(ui::TextLabel& target, float to_alpha, float duration);

/// Stops the target's tweens where they stand, without completing them. Returns how many.
int Kill(core::Transform& target);
int Kill(ui::LayoutRect& target);
int Kill(ui::Image& target);
int Kill(ui::TextLabel& target);

}  // namespace platform::tween
