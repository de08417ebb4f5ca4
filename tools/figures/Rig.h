#pragma once

#include <glm/vec3.hpp>
#include <vector>

namespace figures {

// Joint indices, in the order of scene::kFigureJoints.
enum J {
  kHips,
  kSpine,
  kChest,
  kNeck,
  kHead,
  kShoulderL,
  kUpperArmL,
  kForeArmL,
  kHandL,
  kShoulderR,
  kUpperArmR,
  kForeArmR,
  kHandR,
  kThighL,
  kShinL,
  kFootL,
  kThighR,
  kShinR,
  kFootR,
  kJointCount
};

inline constexpr int kParents[kJointCount] = {
    -1,         kHips,     kSpine, kChest,     kNeck,      kChest,    kShoulderL,
    kUpperArmL, kForeArmL, kChest, kShoulderR, kUpperArmR, kForeArmR, kHips,
    kThighL,    kShinL,    kHips,  kThighR,    kShinR};

/// Proportions of one body, in board units (a figure stands about 9 high, facing +Z, its left
/// at +X).
struct Build {
  float hip_y = 3.9f;       // height of the hips joint
  float shoulder_x = 1.2f;  // half the shoulder span
  float hip_x = 0.55f;      // half the hip span
  float torso = 1;          // torso height factor
  float head = 1;           // head radius factor
  float limb = 1;           // limb thickness factor
  float bulk = 1;           // torso thickness factor
};

/// Model-space rest positions of the joints (the bind pose: arms hanging a little out).
std::vector<glm::vec3> JointPositions(const Build& b);
std::vector<int> MirrorJoints();

}  // namespace figures
