/*
 * Stores the drawable size, clamping each side separately: 0 by 500 becomes 1 by 500.
 */
#include "platform/render/Screen.h"

#include <algorithm>

namespace platform::render {

void Screen::SetSize(int width, int height) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
}

}  // namespace platform::render
