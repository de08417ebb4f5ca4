#pragma once

namespace platform::render {

/// A place in a draw list. A copied component is not in the list yet, so a copy starts empty.
struct DrawSlot {
  int index = -1;
  DrawSlot() = default;
  DrawSlot(const DrawSlot&) {}
  DrawSlot& operator=(const DrawSlot&) { return *this; }
};

}  // namespace platform::render
