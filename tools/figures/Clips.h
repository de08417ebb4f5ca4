#pragma once

#include <array>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "Bodies.h"

namespace figures {

struct ClipTimes {
  float idle = 1, run = 1, attack = 1, hit = 0.5f;
};

struct Keys {
  std::vector<float> times;
  std::vector<std::array<glm::quat, kJointCount>> rotations;  // per key, per joint
  std::vector<glm::vec3> hips;                                // hips offset per key
};

struct BuiltClip {
  std::string name;
  Keys keys;
  float hit = -1;  // the attack's hit moment, or none
};

/// Idle, run and attack of a figure, their lengths and hit moment as given.
std::vector<BuiltClip> MakeClips(const Figure& figure, const ClipTimes& times);

}  // namespace figures
