#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

// Press feedback of a HUD button: it shrinks a little while held.
class KRU_Btn : public platform::core::Behaviour<KRU_Btn> {
 public:
  // Whether the button reacts; the HUD switches it.
  bool interactable = true;

  void OnDown(platform::core::GameObject& button);
  void OnUp(platform::core::GameObject& button);
};
