#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

// Press feedback of a HUD button: it shrinks a little while held.
class KRU_Btn : public platform::core::Behaviour<KRU_Btn> {
 public:
  // Whether the button reacts, besides the button widget's own flag.
  bool interactable = true;

  void OnDown(platform::core::GameObject& button);
  void OnUp(platform::core::GameObject& button);
  // Bound to the press and release of the button this component sits on.
  void OnPress() { OnDown(game_object()); }
  void OnRelease() { OnUp(game_object()); }
};
