/*
 * Keeps the fill amount drawable: NaN, which std::clamp would pass through, becomes 0.
 */
#include "platform/widgets/Image.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

void Image::SetFillAmount(float amount) {
  fill_amount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

}  // namespace platform::ui
