#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace platform::ui {

/// A touchable element (routed by UiInput). A click is a press and a release inside, both while
/// interactable. A non-interactable button still takes the touch, so it swallows it and gets
/// selected, but fires nothing: no press, no release, no click. on_release pairs with on_press:
/// it fires for every press that fired, even if the button stopped being interactable since.
class Button : public core::Behaviour<Button> {
 public:
  Button() = default;
  // A copy is never mid-press, and its events start without listeners.
  Button(const Button& other) : Behaviour(other), interactable(other.interactable) {}

  bool interactable = true;

  core::Event<>& on_press() { return on_press_; }
  core::Event<>& on_release() { return on_release_; }
  core::Event<>& on_click() { return on_click_; }

  bool pressed() const { return pressed_; }
  void Press();
  /// Does nothing unless a press fired and has not been released yet. True when it clicked.
  bool Release(bool inside);

 private:
  core::Event<> on_press_;
  core::Event<> on_release_;
  core::Event<> on_click_;
  bool pressed_ = false;
};

}  // namespace platform::ui
