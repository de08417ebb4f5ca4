/*
 * Flips a value on a completed click. SetIsOn stores the value before firing, so a listener
 * reading is_on() sees the new one.
 */
#include "platform/widgets/Toggle.h"

namespace platform::ui {

void Toggle::SetIsOn(bool on) {
  if (on == is_on_) return;
  is_on_ = on;
  on_value_changed_.Fire(on);
}

void Toggle::Press() {
  if (interactable) pressed_ = true;
}

bool Toggle::Release(bool inside) {
  if (!pressed_) return false;
  pressed_ = false;
  if (!inside || !interactable) return false;
  SetIsOn(!is_on_);
  return true;
}

}  // namespace platform::ui
