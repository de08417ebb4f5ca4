#pragma once

#include "platform/core/GameObject.h"
#include "platform/core/ObjRef.h"
#include "platform/core/SceneSystem.h"

namespace platform::core {
class Scene;
}

namespace platform::ui {

/// The UI element the player is on (a pressed button); while there is one, touches belong to
/// the UI and not to the game field. A destroyed element reads as none.
class UiSelection : public core::SceneSystem {
 public:
  explicit UiSelection(core::Scene&) {}

  core::GameObject* current() const;
  void Select(core::GameObject& element);
  void Clear();

  void Run(core::FramePhase) override {}

 private:
  core::ObjRef<core::GameObject> current_;
};

}  // namespace platform::ui
