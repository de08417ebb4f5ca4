/*
 * Produces the idle, run and attack clips of a figure as lists of timed keys. For a given moment a
 * pose function returns joint angles in degrees and a hips offset; Sample calls it at a series of
 * times and turns the angles into quaternions. Idle and Attack build on the figure's stance, while
 * Run starts from a blank pose. The attack is shaped by the figure's style and by the hit time.
 */
#include "Clips.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace figures {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kKeysPerSecond = 12;

struct Pose {
  std::array<glm::vec3, kJointCount> euler{};  // degrees about x, y, z
  glm::vec3 hips{0};
  // Adds to the angles already there, so calls pile up. Mirroring across the body keeps the turn
  // about x and flips those about y and z.
  void Mirror(int left, int right, glm::vec3 e) {
    euler[left] += e;
    euler[right] += glm::vec3(e.x, -e.y, -e.z);
  }
};

// The rightmost factor acts first, so a joint turns about z, then x, then y. The angles in the
// poses are tuned for this order.
glm::quat FromEuler(glm::vec3 d) {
  const glm::vec3 r = glm::radians(d);
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

// Starts and ends with no speed; 0.25, for example, gives 0.15625. The clamp keeps times outside a
// phase from overshooting.
float Ease(float x) {
  x = std::clamp(x, 0.0f, 1.0f);
  return x * x * (3 - 2 * x);
}

// Arms a little out from the body, elbows soft; fists up for those who idle on guard.
Pose Stance(const Figure& f) {
  Pose p;
  p.Mirror(kUpperArmL, kUpperArmR, {0, 0, 12});
  p.Mirror(kForeArmL, kForeArmR, {-12, 0, 0});
  // These add to the angles above: a guarded forearm ends at -12 - 85 = -97 degrees.
  if (f.guard) {
    p.Mirror(kUpperArmL, kUpperArmR, {-35, 0, 8});
    p.Mirror(kForeArmL, kForeArmR, {-85, 0, 0});
    p.Mirror(kThighL, kThighR, {-8, 0, 4});
    p.Mirror(kShinL, kShinR, {14, 0, 0});
    p.Mirror(kFootL, kFootR, {-6, 0, 0});
    p.hips.y = -0.15f;
  }
  return p;
}

// x runs from 0 to 1 over the clip. Both sines complete whole cycles, so the last pose equals the
// first and the clip loops without a jump.
Pose Idle(const Figure& f, float x) {
  Pose p = Stance(f);
  const float s = std::sin(2 * kPi * x), s2 = std::sin(4 * kPi * x);
  p.euler[kChest].x += 3 * s;
  p.euler[kSpine].y += 4 * s;
  p.euler[kHead].x += -3 * s2;
  p.euler[kHead].y += 6 * s;
  p.Mirror(kUpperArmL, kUpperArmR, {4 * s, 0, 3 * s2});
  p.hips.y += 0.06f * s2;
  return p;
}

Pose Run(const Figure& f, float x) {
  Pose p;
  const float s = std::sin(2 * kPi * x), c = std::cos(2 * kPi * x);
  const float swing = 38;
  p.euler[kSpine].x = 10;
  p.euler[kChest].y = 8 * s;
  p.euler[kHips].y = -6 * s;
  p.euler[kHead].x = -8;
  p.euler[kThighL].x = -swing * s;
  p.euler[kThighR].x = swing * s;
  p.euler[kShinL].x = 30 + 30 * std::max(0.0f, -c);
  p.euler[kShinR].x = 30 + 30 * std::max(0.0f, c);
  p.euler[kUpperArmL] = {swing * s, 0, 10};
  p.euler[kUpperArmR] = {-swing * s, 0, -10};
  p.Mirror(kForeArmL, kForeArmR, {-70, 0, 0});
  // Must follow the assignments to the upper arms, which would otherwise wipe it out.
  if (f.style == Style::kClaw) p.Mirror(kUpperArmL, kUpperArmR, {15, 0, 15});
  p.hips.y = 0.25f * std::abs(std::sin(2 * kPi * x)) - 0.2f;
  return p;
}

// The strike itself at weight 1: where each body's blow lands, facing +Z.
Pose Strike(const Figure& f, float wind) {
  Pose p = Stance(f);
  switch (f.style) {
    case Style::kPunch:  // right straight: wound back, then out at the target
      p.euler[kSpine].y = -25 + 55 * (1 - wind);
      p.euler[kUpperArmR] = glm::mix(glm::vec3(30, 0, -20), glm::vec3(-88, 0, 5), 1 - wind);
      p.euler[kForeArmR] = glm::mix(glm::vec3(-110, 0, 0), glm::vec3(-5, 0, 0), 1 - wind);
      p.euler[kThighL].x = -20 * (1 - wind);
      p.euler[kShinL].x = 15;
      break;
    case Style::kClaw:  // both hands thrust at the target, claws first
      p.euler[kSpine].x = -10 * wind + 15 * (1 - wind);
      p.Mirror(kUpperArmL, kUpperArmR,
               glm::mix(glm::vec3(-150, 0, 30), glm::vec3(-85, 0, -6), 1 - wind));
      p.Mirror(kForeArmL, kForeArmR, glm::mix(glm::vec3(-40, 0, 0), glm::vec3(0, 0, 0), 1 - wind));
      p.Mirror(kHandL, kHandR, {0, 0, 0});
      p.euler[kThighR].x = -25 * (1 - wind);
      p.euler[kShinR].x = 25 * (1 - wind);
      break;
    case Style::kSlam:  // both fists overhead, then down in front
      p.euler[kSpine].x = -15 * wind + 25 * (1 - wind);
      p.Mirror(kUpperArmL, kUpperArmR,
               glm::mix(glm::vec3(-170, 0, 10), glm::vec3(-40, 0, -12), 1 - wind));
      p.Mirror(kForeArmL, kForeArmR,
               glm::mix(glm::vec3(-60, 0, 0), glm::vec3(-10, 0, 0), 1 - wind));
      p.Mirror(kThighL, kThighR, {-10 * (1 - wind), 0, 8});
      p.Mirror(kShinL, kShinR, {20 * (1 - wind), 0, 0});
      p.hips.y = -0.35f * (1 - wind);
      break;
    case Style::kThrow:
    case Style::kWhip:  // right arm overhead and back, then over and forward
      p.euler[kSpine].y = -30 * wind + 30 * (1 - wind);
      p.euler[kSpine].x = -8 * wind + 12 * (1 - wind);
      p.euler[kUpperArmR] = glm::mix(glm::vec3(-160, 0, -30), glm::vec3(-70, 0, 0), 1 - wind);
      p.euler[kForeArmR] = glm::mix(glm::vec3(-80, 0, 0), glm::vec3(-5, 0, 0), 1 - wind);
      p.euler[kUpperArmL] = {-40 * wind, 0, 20};
      p.euler[kThighL].x = -22 * (1 - wind);
      p.euler[kShinL].x = 18;
      break;
  }
  return p;
}

// Mixes the angles themselves, before any quaternion is made, so t of 0 and 1 give back the two
// poses exactly.
Pose Blend(const Pose& a, const Pose& b, float t) {
  Pose p;
  for (int j = 0; j < kJointCount; ++j) p.euler[j] = glm::mix(a.euler[j], b.euler[j], t);
  p.hips = glm::mix(a.hips, b.hips, t);
  return p;
}

// Stance → wound up (by 60 % of the way to the hit) → strike at the hit → held a moment →
// back to the stance at the end, so the attack flows into the next idle.
Pose Attack(const Figure& f, float t, float length, float hit) {
  const Pose stance = Stance(f);
  const float wound = hit * 0.6f;
  const float hold = hit + (length - hit) * 0.35f;
  if (t < wound) return Blend(stance, Strike(f, 1), Ease(t / wound));
  if (t < hit) return Strike(f, 1 - Ease((t - wound) / (hit - wound)));
  // The second test avoids dividing by almost zero below when the hit falls at the end of the
  // clip. With a length of 1 and a hit at 0.5, wound is 0.3 and hold 0.675.
  if (t < hold || length - hold < 1e-4f) return Strike(f, 0);
  return Blend(Strike(f, 0), stance, Ease((t - hold) / (length - hold)));
}

Keys Sample(float length, std::vector<float> extra, const std::function<Pose(float)>& pose) {
  Keys keys;
  const int steps = std::max(2, static_cast<int>(std::ceil(length * kKeysPerSecond)));
  for (int i = 0; i <= steps; ++i) extra.push_back(length * i / steps);
  std::sort(extra.begin(), extra.end());
  // Times closer than 1e-4 merge into the earlier one. For a length of 1 the grid has 13 times;
  // adding 0.3, 0.5 and 0.675 gives 15 keys, as 0.5 is already there. A merge at the end could
  // drop the exact length, so it is written back after the loop.
  extra.erase(std::unique(extra.begin(), extra.end(),
                          [](float a, float b) { return std::abs(a - b) < 1e-4f; }),
              extra.end());
  for (float t : extra) {
    const Pose p = pose(t);
    std::array<glm::quat, kJointCount> r;
    for (int j = 0; j < kJointCount; ++j) r[j] = FromEuler(p.euler[j]);
    keys.times.push_back(t);
    keys.rotations.push_back(r);
    keys.hips.push_back(p.hips);
  }
  keys.times.back() = length;  // the clip's length is its last key
  return keys;
}

}  // namespace

std::vector<BuiltClip> MakeClips(const Figure& f, const ClipTimes& c) {
  std::vector<BuiltClip> clips;
  clips.push_back({"idle", Sample(c.idle, {}, [&](float t) { return Idle(f, t / c.idle); })});
  clips.push_back({"run", Sample(c.run, {}, [&](float t) { return Run(f, t / c.run); })});
  // Repeats the fractions used in Attack, and the two must be changed together: they put keys
  // exactly where the phases meet, which the regular grid could miss.
  const float wound = c.hit * 0.6f, hold = c.hit + (c.attack - c.hit) * 0.35f;
  clips.push_back({"attack",
                   Sample(c.attack, {wound, c.hit, hold},
                          [&](float t) { return Attack(f, t, c.attack, c.hit); }),
                   c.hit});
  return clips;
}

}  // namespace figures
