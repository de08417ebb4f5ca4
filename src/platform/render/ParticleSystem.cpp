/*
 * Simulates the live particles and turns them into instances for the renderer. Burst adds
 * particles with random speed, direction, life and turn; Run advances them in the late phase,
 * which moves them and drops the expired. Both mark the instance list stale, and instances()
 * rebuilds it only when asked, so several changes in a row cost one rebuild. Only Burst adds
 * particles, and it keeps their number within kMaxParticles.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

#include "platform/core/Time.h"

namespace platform::render {
namespace {

constexpr std::uint64_t kSeed = 0x9E3779B97F4A7C15ull;

bool IsFinite(glm::vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Any unit vector not parallel to `axis`, for building a frame round it.
glm::vec3 Across(glm::vec3 axis) {
  // The cross product of parallel vectors is zero and cannot be normalized, so an axis close to
  // vertical gets x instead of y.
  return std::abs(axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
}

}  // namespace

ParticleSystem::ParticleSystem(core::Scene&) : random_state_(kSeed) {
  particles_.reserve(kMaxParticles);
  instances_.reserve(kMaxParticles);
}

void ParticleSystem::Run(core::FramePhase phase) {
  if (phase == core::FramePhase::kLate) Advance(core::Time::delta_time());
}

// splitmix64: small, fast and good enough for sparks.
float ParticleSystem::Uniform(float low, float high) {
  std::uint64_t z = (random_state_ += kSeed);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // The top 24 bits fit a float exactly, giving a unit in [0, 1): 2^23 gives 0.5.
  const float unit = static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
  return low + (high - low) * unit;
}

glm::vec3 ParticleSystem::DirectionIn(glm::vec3 axis, float spread_degrees) {
  const float length = glm::length(axis);
  axis = length > 0.0f && std::isfinite(length) ? axis / length : glm::vec3(0, 1, 0);
  const float spread = glm::radians(std::clamp(spread_degrees, 0.0f, 180.0f));
  // Uniform over the cap of the sphere within `spread` of the axis.
  const float cos_angle = Uniform(std::cos(spread), 1.0f);
  const float sin_angle = std::sqrt(std::max(0.0f, 1.0f - cos_angle * cos_angle));
  const float turn = Uniform(0.0f, glm::two_pi<float>());
  const glm::vec3 u = glm::normalize(glm::cross(axis, Across(axis)));
  const glm::vec3 v = glm::cross(axis, u);
  return axis * cos_angle + (u * std::cos(turn) + v * std::sin(turn)) * sin_angle;
}

void ParticleSystem::Burst(const ParticleBurst& burst, glm::vec3 origin, float scale) {
  // The negated comparison refuses a NaN scale too.
  if (!IsFinite(origin) || !(scale > 0.0f) || !std::isfinite(scale)) return;
  const int room = static_cast<int>(kMaxParticles - particles_.size());
  // With 4090 particles live, a count of 16 adds only 6.
  const int count = std::clamp(burst.count, 0, room);
  const float lifetime = std::max(burst.lifetime, 1e-3f);
  // Staying below 1 leaves a particle at least a hundredth of its lifetime, so Rebuild does not
  // divide by zero.
  const float jitter = std::clamp(burst.lifetime_jitter, 0.0f, 0.99f);
  for (int i = 0; i < count; ++i) {
    const float speed = Uniform(burst.speed_min, burst.speed_max) * scale;
    // Braced initialisers run left to right, so the random draws keep a fixed order; moving fields
    // changes the sequence.
    particles_.push_back({origin, DirectionIn(burst.direction, burst.spread_degrees) * speed, 0.0f,
                          lifetime * (1.0f - Uniform(0.0f, jitter)),
                          Uniform(0.0f, glm::two_pi<float>()), Uniform(-burst.spin, burst.spin),
                          burst.gravity * scale, std::max(burst.drag, 0.0f),
                          burst.size_start * scale, burst.size_end * scale, burst.color_start,
                          burst.color_end, burst.shape});
  }
  instances_stale_ = true;
}

void ParticleSystem::Advance(float dt) {
  if (!(dt > 0.0f) || particles_.empty()) return;
  for (Particle& p : particles_) {
    p.age += dt;
    // Drag 1.5 at dt 0.1 keeps 0.85 of the speed; the floor at 0 makes a long step stop the
    // particle, not reverse it. Gravity comes after, and the position uses the new velocity.
    p.velocity *= std::max(0.0f, 1.0f - p.drag * dt);
    p.velocity.y += p.gravity * dt;
    p.position += p.velocity * dt;
    p.rotation += p.spin * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  instances_stale_ = true;
}

const std::vector<ParticleInstance>& ParticleSystem::instances() {
  if (instances_stale_) Rebuild();
  return instances_;
}

void ParticleSystem::OnUnload() {
  particles_.clear();
  instances_stale_ = true;
}

void ParticleSystem::Rebuild() {
  // Clearing keeps the memory reserved in the constructor, so a rebuild does not allocate.
  instances_.clear();
  for (const Particle& p : particles_) {
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    instances_.push_back({p.position, glm::mix(p.size_start, p.size_end, t),
                          glm::mix(p.color_start, p.color_end, t), p.rotation, p.shape});
  }
  instances_stale_ = false;
}

}  // namespace platform::render
