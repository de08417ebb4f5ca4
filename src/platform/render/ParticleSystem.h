#pragma once

#include <cstdint>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <vector>

#include "platform/core/SceneSystem.h"
#include "platform/render/ParticleEffect.h"

namespace platform::core {
class Scene;
}

namespace platform::render {

/// One particle as the renderer draws it: a camera-facing quad.
struct ParticleInstance {
  glm::vec3 position;
  float size;
  glm::vec4 color;
  float rotation;  // radians, in the screen plane
  ParticleShape shape;
};

/// The scene's live particles (scene.Service<ParticleSystem>(), made only in a drawn scene).
/// Bursts move in world space under their gravity and drag on the scaled frame time, late in
/// the frame, and fade out by age. Their randomness is their own, seeded once, so drawing never
/// changes what the game draws from its generator.
class ParticleSystem : public core::SceneSystem {
 public:
  /// Beyond this many live particles, new ones are dropped: a pile-up never costs more.
  static constexpr std::size_t kMaxParticles = 4096;

  explicit ParticleSystem(core::Scene& scene);

  void Run(core::FramePhase phase) override;
  /// A reloaded scene starts with no particles of the old one in the air.
  void OnUnload() override;

  void Burst(const ParticleBurst& burst, glm::vec3 origin, float scale);
  /// Moves every particle on by `dt` seconds and drops those past their life.
  void Advance(float dt);

  /// The live particles as of the last Advance (or Burst).
  const std::vector<ParticleInstance>& instances();
  std::size_t live_count() const { return particles_.size(); }

 private:
  struct Particle {
    glm::vec3 position;
    glm::vec3 velocity;
    float age;
    float lifetime;
    float rotation;
    float spin;
    float gravity;
    float drag;
    float size_start;
    float size_end;
    glm::vec4 color_start;
    glm::vec4 color_end;
    ParticleShape shape;
  };

  float Uniform(float low, float high);
  glm::vec3 DirectionIn(glm::vec3 axis, float spread_degrees);
  void Rebuild();

  std::vector<Particle> particles_;
  std::vector<ParticleInstance> instances_;
  bool instances_stale_ = false;
  std::uint64_t random_state_;
};

}  // namespace platform::render
