#pragma once

namespace platform::tween {

enum class Ease { kLinear, kInQuad, kOutQuad, kInOutQuad, kOutCubic, kOutBack };

/// Eased progress for t in [0, 1]; 0 and 1 map to themselves.
float Evaluate(Ease ease, float t);

}  // namespace platform::tween
