#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/core/Component.h"

namespace platform::render {

/// How a particle is drawn: one shader draws every shape, so all bursts cost one draw. A soft
/// round glow, a four-pointed twinkle, a thin streak turned by the particle's rotation, a star.
enum class ParticleShape : std::uint8_t { kSoftDot, kSparkle, kSpark, kStar };

/// What one Play throws out. Sizes and speeds are in world units and grow with the effect's
/// lossy scale, so a bigger fighter's burst is bigger too.
struct ParticleBurst {
  int count = 16;
  float lifetime = 0.6f;         // seconds
  float lifetime_jitter = 0.3f;  // share of the lifetime each particle may lose
  float speed_min = 3.0f;
  float speed_max = 8.0f;
  glm::vec3 direction{0.0f, 1.0f, 0.0f};
  float spread_degrees = 180.0f;  // half-angle of the cone round `direction`; 180 is every way
  float gravity = -12.0f;         // along world y
  float drag = 1.5f;              // share of the speed lost per second
  float size_start = 0.6f;
  float size_end = 0.1f;
  glm::vec4 color_start{1.0f};
  glm::vec4 color_end{1.0f, 1.0f, 1.0f, 0.0f};
  float spin = 6.0f;  // largest turn rate, radians per second, either way
  ParticleShape shape = ParticleShape::kSoftDot;
};

/// A particle burst at its object. Every Play is counted; it is only simulated when the scene
/// draws (a drawn scene has a ParticleSystem), so a headless game pays nothing.
class ParticleEffect : public core::Behaviour<ParticleEffect> {
 public:
  ParticleBurst burst;

  void Play();
  int play_count() const { return play_count_; }

 private:
  int play_count_ = 0;
};

}  // namespace platform::render
