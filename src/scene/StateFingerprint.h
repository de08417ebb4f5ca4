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
// fighters, the lit cell...) to `hash`, all but the count of bodies, whose walk over the scene
// would cost a battle frame more than the rest. Folded every frame, it makes one number of a
// whole game that a recording and its replay compare, native or in the browser.
void FoldState(platform::core::Fnv1a& hash, const GameRefs& refs);

}  // namespace scene
