#pragma once

#include "platform/core/Fnv1a.h"
#include "scene/SceneBuilder.h"

namespace platform::core {
class Scene;
}

namespace scene {

// Fighter objects still in the scene, dying ones included.
int CountBodies(const platform::core::Scene& scene);

// Adds what the automation `state` line shows of the game after a frame (stage, money, the
// fighters, the lit cell...) to `hash`. Folded every frame, it makes one number of a whole game
// that a recording and its replay compare, native or in the browser.
void FoldState(platform::core::Fnv1a& hash, const GameRefs& refs,
               const platform::core::Scene& scene);

}  // namespace scene
