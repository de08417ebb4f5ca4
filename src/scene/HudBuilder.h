#pragma once

#include "scene/SceneBuilder.h"

namespace scene {

// The HUD in the 1080 x 1920 reference layout (origin bottom-left): money, the shop with one
// buy button per player body type and the tutorial's own buy button, the battle and statistics
// buttons, the tuning panel, the tutorial's hints and finger and its sixteen step lists.
void BuildHud(platform::core::Scene& scene, const Content& content, GameRefs& refs);

}  // namespace scene
