/*
 * Gives checked access to the touch list and moves its first entry, leaving other touches where
 * they are.
 */
#include "platform/input/TouchInput.h"

#include "platform/core/Assert.h"

namespace platform::input {

glm::vec2 TouchInput::GetTouchPosition(int index) const {
  MB_ASSERT(index >= 0 && index < touch_count(), "touch index out of range");
  return touches_[static_cast<std::size_t>(index)];
}

void TouchInput::Move(glm::vec2 position) {
  if (!touches_.empty()) touches_.front() = position;
}

}  // namespace platform::input
