#pragma once

#include <glm/vec2.hpp>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/ObjRef.h"
#include "platform/core/SceneSystem.h"

namespace platform::core {
class GameObject;
class Scene;
}  // namespace platform::core

namespace platform::input {
class TouchInput;
}

namespace platform::render {
class Screen;
}

namespace platform::ui {

class UiSelection;

/// Routes the first touch to buttons and toggles (scene.Service<UiInput>(); runs in kInput, so
/// before any Update). When a touch goes down it finds the topmost active, enabled Button,
/// Toggle or raycast-target Image under it whose object has a LayoutRect (on one object a
/// Button or Toggle comes before its Image) and selects that object; a Button or Toggle is also
/// pressed, while an Image only takes the touch, so nothing behind it sees it. A touch going
/// down anywhere else clears the selection. Topmost is the one later in scene order: depth
/// first, children after their parent, later roots after earlier ones. When the touch goes up
/// the pressed element is released, inside if the touch's last position is still over it and
/// the element is still active and enabled. The selection outlives the release.
class UiInput : public core::SceneSystem {
 public:
  explicit UiInput(core::Scene& scene);

  /// The Button or Toggle held down now, or null.
  core::Component* pressed() const { return pressed_.get(); }

  /// What a touch going down at `pixels` (screen pixels from the bottom-left corner) would take:
  /// the topmost Button, Toggle or raycast-target Image shown there, or null.
  core::Component* HitTest(glm::vec2 pixels) const;

  /// Fires after a touch clicked a Button or flipped a Toggle, once its own listeners ran.
  core::Event<>& on_click() { return on_click_; }

  void Run(core::FramePhase phase) override;

 private:
  void OnDown(glm::vec2 pixels);
  void OnUp();
  void HitTestTree(const core::GameObject& object, glm::vec2 pixels,
                   core::Component*& topmost) const;
  bool IsOver(const core::Component& element, glm::vec2 pixels) const;

  core::Scene& scene_;
  input::TouchInput& touch_;
  render::Screen& screen_;
  UiSelection& selection_;
  core::ObjRef<core::Component> pressed_;
  glm::vec2 last_position_{0.0f};
  bool touch_down_ = false;
  core::Event<> on_click_;
};

}  // namespace platform::ui
