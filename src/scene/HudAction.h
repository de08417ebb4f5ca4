#pragma once

#include <functional>

#include "platform/core/Component.h"

namespace scene {

// What a HUD button does when clicked: the handler the scene binds it to.
class HudAction : public platform::core::Behaviour<HudAction> {
 public:
  std::function<void()> action;
  void Run() {
    if (action) action();
  }
};

}  // namespace scene
