/*
 * Turns the state of the first touch into presses and releases of UI elements. Run compares this
 * frame's touch with the last one's: a new touch goes through HitTest to selection and press, a
 * lifted one to the release of whatever pressed_ still refers to. Moves in between only update
 * last_position_, so dragging never presses another element.
 */
#include "platform/widgets/UiInput.h"

#include "platform/core/Scene.h"
#include "platform/input/TouchInput.h"
#include "platform/render/Screen.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Image.h"
#include "platform/widgets/LayoutGeometry.h"
#include "platform/widgets/Selection.h"
#include "platform/widgets/Toggle.h"

namespace platform::ui {

namespace {

bool Running(const core::Component& component) {
  return component.is_active_and_enabled() && !component.destroy_pending();
}

bool IsPressable(const core::Component& component) {
  return dynamic_cast<const Button*>(&component) || dynamic_cast<const Toggle*>(&component);
}

// The element of `object` that takes touches: its first running Button or Toggle, else its
// first running raycast-target Image.
core::Component* TouchableOf(const core::GameObject& object) {
  // Kept only as a fallback: the loop goes on, since a Button or Toggle later in the list still
  // wins.
  core::Component* image = nullptr;
  for (const auto& component : object.components()) {
    if (!Running(*component)) continue;
    if (IsPressable(*component)) return component.get();
    const auto* picture = dynamic_cast<const Image*>(component.get());
    if (!image && picture && picture->raycast_target) image = component.get();
  }
  return image;
}

void Press(core::Component& element) {
  if (auto* button = dynamic_cast<Button*>(&element)) button->Press();
  if (auto* toggle = dynamic_cast<Toggle*>(&element)) toggle->Press();
}

// Whether the release clicked the button or flipped the toggle.
bool Release(core::Component& element, bool inside) {
  if (auto* button = dynamic_cast<Button*>(&element)) return button->Release(inside);
  if (auto* toggle = dynamic_cast<Toggle*>(&element)) return toggle->Release(inside);
  return false;
}

}  // namespace

UiInput::UiInput(core::Scene& scene)
    : scene_(scene),
      touch_(scene.Service<input::TouchInput>()),
      screen_(scene.Service<render::Screen>()),
      selection_(scene.Service<UiSelection>()) {}

void UiInput::Run(core::FramePhase phase) {
  if (phase != core::FramePhase::kInput) return;
  const bool down = touch_.touch_count() > 0;
  // Not updated once the touch is gone, so OnUp judges the release by the last place the touch was
  // seen.
  if (down) last_position_ = touch_.GetTouchPosition(0);
  if (down && !touch_down_) OnDown(last_position_);
  if (!down && touch_down_) OnUp();
  touch_down_ = down;
}

void UiInput::OnDown(glm::vec2 pixels) {
  core::Component* element = HitTest(pixels);
  pressed_.reset();
  if (!element) {
    selection_.Clear();
    return;
  }
  selection_.Select(element->game_object());
  if (!IsPressable(*element)) return;
  // Set before Press, so press listeners already see the element in pressed().
  pressed_ = element;
  Press(*element);
}

void UiInput::OnUp() {
  core::Component* element = pressed_.get();
  // Emptied before the release, so its listeners find nothing held.
  pressed_.reset();
  // An element that was switched off meanwhile is still released, with inside false: a Button then
  // fires on_release but no click. IsOver is evaluated before any listener can move or hide the
  // element.
  if (element && Release(*element, IsOver(*element, last_position_))) on_click_.Fire();
}

core::Component* UiInput::HitTest(glm::vec2 pixels) const {
  core::Component* topmost = nullptr;
  for (const auto& root : scene_.roots()) HitTestTree(*root, pixels, topmost);
  return topmost;
}

void UiInput::HitTestTree(const core::GameObject& object, glm::vec2 pixels,
                          core::Component*& topmost) const {
  // Skips the whole subtree, so children of an inactive object take no touches.
  if (!object.active_self() || object.destroy_pending()) return;
  const auto* rect = object.GetComponent<LayoutRect>();
  if (rect && ContainsPixel(screen_, *rect, pixels)) {
    // Overwrites any earlier hit, because what comes later in the walk lies on top.
    if (core::Component* element = TouchableOf(object)) topmost = element;
  }
  // Children are tested even when the point misses the parent's rect, as they may reach beyond it.
  for (const auto& child : object.children()) HitTestTree(*child, pixels, topmost);
}

bool UiInput::IsOver(const core::Component& element, glm::vec2 pixels) const {
  if (!element.is_active_and_enabled() || element.destroy_pending()) return false;
  const auto* rect = element.game_object().GetComponent<LayoutRect>();
  return rect && ContainsPixel(screen_, *rect, pixels);
}

}  // namespace platform::ui
