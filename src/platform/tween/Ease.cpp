/*
 * Maps linear progress to eased progress, one polynomial per curve, without clamping t.
 */
#include "platform/tween/Ease.h"

namespace platform::tween {

float Evaluate(Ease ease, float t) {
  switch (ease) {
    case Ease::kLinear:
      return t;
    case Ease::kInQuad:
      return t * t;
    case Ease::kOutQuad:
      return t * (2.0f - t);
    case Ease::kInOutQuad:
      return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
    case Ease::kOutCubic: {
      const float u = t - 1.0f;
      return u * u * u + 1.0f;
    }
    // Passes the end value and returns to it: near t = 0.58 the result is about 1.1, so setters
    // must accept values beyond the target.
    case Ease::kOutBack: {
      constexpr float kOvershoot = 1.70158f;
      const float u = t - 1.0f;
      return u * u * ((kOvershoot + 1.0f) * u + kOvershoot) + 1.0f;
    }
  }
  return t;
}

}  // namespace platform::tween
