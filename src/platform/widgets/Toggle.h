#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace platform::ui {

/// An on/off switch (routed by UiInput): a click, a press and a release inside while
/// interactable, flips it. Like a Button, a non-interactable toggle swallows the touch and
/// gets selected without changing.
class Toggle : public core::Behaviour<Toggle> {
 public:
  Toggle() = default;
  // A copy keeps the value but is never mid-press, and its event starts without listeners.
  Toggle(const Toggle& other)
      : Behaviour(other), interactable(other.interactable), is_on_(other.is_on_) {}

  bool interactable = true;

  bool is_on() const { return is_on_; }
  /// Fires on_value_changed with the new value, only when the value changes.
  void SetIsOn(bool on);
  core::Event<bool>& on_value_changed() { return on_value_changed_; }

  bool pressed() const { return pressed_; }
  void Press();
  /// Does nothing unless a press was taken and has not been released yet. True when it flipped.
  bool Release(bool inside);

 private:
  core::Event<bool> on_value_changed_;
  bool is_on_ = false;
  bool pressed_ = false;
};

}  // namespace platform::ui
