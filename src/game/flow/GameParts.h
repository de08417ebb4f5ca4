#pragma once

#include "platform/core/ObjRef.h"
#include "platform/core/SceneSystem.h"

namespace platform::core {
class Scene;
}
class KRU_Game_State;
class KRU_Tutor;

// The game's single parts that components reach without a wired reference: the stage everyone
// reads and the tutorial. Each scene holds its own, so two games on one thread never read each
// other's. Both are optional: a scene may lack a tutorial, and either goes with its object.
class GameParts : public platform::core::SceneSystem {
 public:
  explicit GameParts(platform::core::Scene&) {}
  void Run(platform::core::FramePhase) override {}

  platform::core::ObjRef<KRU_Game_State> state;
  platform::core::ObjRef<KRU_Tutor> tutor;
};
