/*
 * Places the joints of a body from its proportions and pairs left joints with right ones. Both
 * functions rely on the order of the joint enum, where each right limb repeats its left one at a
 * fixed distance.
 */
#include "Rig.h"

namespace figures {

std::vector<glm::vec3> JointPositions(const Build& b) {
  std::vector<glm::vec3> p(kJointCount);
  const float t = b.torso;
  p[kHips] = {0, b.hip_y, 0};
  p[kSpine] = {0, b.hip_y + 0.8f * t, 0};
  p[kChest] = {0, b.hip_y + 1.7f * t, 0};
  p[kNeck] = {0, b.hip_y + 2.6f * t, 0};
  p[kHead] = {0, b.hip_y + 2.95f * t, 0};
  const float sy = b.hip_y + 2.4f * t;
  // Length of each arm section, scaled with hip height: 1.25 at the default 3.9.
  const float arm = 1.25f * (b.hip_y / 3.9f);
  for (int side = 0; side < 2; ++side) {
    const float s = side == 0 ? 1.0f : -1.0f;
    const int o = side == 0 ? 0 : kShoulderR - kShoulderL;
    p[kShoulderL + o] = {s * 0.3f, sy, 0};
    p[kUpperArmL + o] = {s * b.shoulder_x, sy - 0.05f, 0};
    p[kForeArmL + o] = {s * (b.shoulder_x + 0.25f), sy - 0.05f - arm, -0.05f};
    p[kHandL + o] = {s * (b.shoulder_x + 0.45f), sy - 0.05f - 2 * arm, 0.05f};
    const int l = side == 0 ? 0 : kThighR - kThighL;
    p[kThighL + l] = {s * b.hip_x, b.hip_y - 0.25f, 0};
    p[kShinL + l] = {s * (b.hip_x + 0.03f), b.hip_y * 0.52f, 0.05f};
    p[kFootL + l] = {s * (b.hip_x + 0.05f), 0.45f, 0};
  }
  return p;
}

std::vector<int> MirrorJoints() {
  std::vector<int> m(kJointCount);
  for (int j = 0; j < kJointCount; ++j) m[j] = j;
  // Shoulder to hand are 5 to 8 on the left and 9 to 12 on the right; joints on the centre line
  // keep their own index.
  for (int j = kShoulderL; j <= kHandL; ++j) {
    m[j] = j + 4;
    m[j + 4] = j;
  }
  for (int j = kThighL; j <= kFootL; ++j) {
    m[j] = j + 3;
    m[j + 3] = j;
  }
  return m;
}

}  // namespace figures
