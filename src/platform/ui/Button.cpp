#include "platform/ui/Button.h"

namespace platform::ui {

void Button::Press() {
  if (!interactable) return;
  pressed_ = true;
  on_press_.Fire();
}

void Button::Release(bool inside) {
  if (!pressed_) return;
  pressed_ = false;
  on_release_.Fire();
  if (inside && interactable) on_click_.Fire();
}

}  // namespace platform::ui
