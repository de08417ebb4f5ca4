/*
 * Counts each play and, where the scene has a ParticleSystem, throws the burst from the object's
 * position.
 */
#include "platform/render/ParticleEffect.h"

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/render/ParticleSystem.h"

namespace platform::render {

void ParticleEffect::Play() {
  ++play_count_;
  if (auto* particles = scene().FindService<ParticleSystem>()) {
    const core::Transform& at = transform();
    const glm::vec3 scale = at.lossy_scale();
    // One factor for all axes, their mean: (1, 2, 3) gives 2.
    particles->Burst(burst, at.position(), (scale.x + scale.y + scale.z) / 3.0f);
  }
}

}  // namespace platform::render
