#pragma once

#include <cstddef>
#include <string>

#include "game/flow/Names.h"
#include "platform/figure/FigureAsset.h"

namespace scene {

// What the figure views drive, as a figure file must hold it. The generator writes these and
// the loader checks them, so both read this one list.

inline const char* const kFigureJoints[] = {
    "Hips",      "Spine",  "Chest",      "Neck",       "Head",      "Shoulder_L", "UpperArm_L",
    "ForeArm_L", "Hand_L", "Shoulder_R", "UpperArm_R", "ForeArm_R", "Hand_R",     "Thigh_L",
    "Shin_L",    "Foot_L", "Thigh_R",    "Shin_R",     "Foot_R"};

inline const char* const kIdleClip = "idle";
inline const char* const kRunClip = "run";
inline const char* const kAttackClip = "attack";

inline platform::figure::FigureLayout BaseFigureLayout() {
  platform::figure::FigureLayout layout;
  layout.joints.assign(std::begin(kFigureJoints), std::end(kFigureJoints));
  layout.clips = {{kIdleClip, {}}, {kRunClip, {}}, {kAttackClip, {names::kHitFireEvent}}};
  return layout;
}

/// A female body: its body shapes and eight slots, the hair shape, eyes and shoes.
inline platform::figure::FigureLayout WomanFigureLayout() {
  platform::figure::FigureLayout layout = BaseFigureLayout();
  layout.meshes = {{"Body", {"boobs", "buttocks", "legs", "hands"}, 8},
                   {"Hair", {"hair_blend"}, 1},
                   {"Eyes", {}, 1},
                   {"Shoes", {}, 1}};
  return layout;
}

/// Slots of a male figure's second mesh, as the view lays them out after applying a preset.
inline int ManSecondMeshSlots(std::size_t body) { return body == 2 ? 4 : 3; }
inline const char* ManSecondMeshName(std::size_t body) { return body == 2 ? "Addite" : "Eyes"; }

/// Male figure `body` (0 to 3): one body shape, ten slots, and the second mesh.
inline platform::figure::FigureLayout ManFigureLayout(std::size_t body) {
  platform::figure::FigureLayout layout = BaseFigureLayout();
  layout.meshes = {{"Body", {"val"}, 10}, {ManSecondMeshName(body), {}, ManSecondMeshSlots(body)}};
  return layout;
}

/// "player_1.glb", "enemy_3.glb": the file of a side's body.
inline std::string FigureFileName(bool enemy, std::size_t body) {
  return std::string(enemy ? "enemy_" : "player_") + std::to_string(body) + ".glb";
}

}  // namespace scene
