/*
 * Turns presses and releases into events; pressed_ drops before any release listener runs, so a
 * nested Release does nothing.
 */
#include "platform/widgets/Button.h"

namespace platform::ui {

void Button::Press() {
  if (!interactable) return;
  pressed_ = true;
  on_press_.Fire();
}

bool Button::Release(bool inside) {
  if (!pressed_) return false;
  pressed_ = false;
  on_release_.Fire();
  if (!inside || !interactable) return false;
  on_click_.Fire();
  return true;
}

}  // namespace platform::ui
