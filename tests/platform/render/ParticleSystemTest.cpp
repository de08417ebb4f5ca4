/*
 * Drives particle bursts through simulated time without drawing them. A burst starts either from
 * an effect component's `Play` or straight from the system's `Burst`, then `Advance` moves it on
 * and the tests read the resulting instances. The system is a service of the scene and has to be
 * requested before an effect plays, or the play is merely counted. Random parts of a burst are
 * either bounded or switched off, so the expected values hold on every run.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <limits>

#include "platform/core/Scene.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/ParticleSystem.h"

using platform::core::GameObject;
using platform::core::Scene;
using platform::render::ParticleBurst;
using platform::render::ParticleEffect;
using platform::render::ParticleSystem;

namespace {

// The scene owns the object and its component, so the returned reference is good only while the
// scene lives. The tests may still change `burst` through it before they call `Play`.
ParticleEffect& AddEffect(Scene& scene, glm::vec3 at, float scale = 1.0f) {
  GameObject& object = scene.CreateObject("parts");
  object.transform().SetPosition(at);
  object.transform().SetLocalScale(glm::vec3(scale));
  auto& effect = object.AddComponent<ParticleEffect>();
  effect.burst.count = 20;
  effect.burst.lifetime = 0.5f;
  return effect;
}

TEST(ParticleSystem, WithoutARendererAPlayIsOnlyCounted) {
  Scene scene;
  ParticleEffect& effect = AddEffect(scene, {0, 1, 0});
  scene.Begin();
  effect.Play();
  EXPECT_EQ(effect.play_count(), 1);
  // `FindService` only looks, while `Service` in the other tests brings the system into being. A
  // null here shows that `Play` did not create one.
  EXPECT_EQ(scene.FindService<ParticleSystem>(), nullptr) << "nothing is simulated headless";
}

TEST(ParticleSystem, ABurstFliesFromItsObjectFadesAndIsGoneAfterItsLife) {
  Scene scene;
  auto& particles = scene.Service<ParticleSystem>();
  ParticleEffect& effect = AddEffect(scene, {2, 1, 3});
  effect.burst.color_start = {1, 0.5f, 0, 1};
  effect.burst.color_end = {1, 0.5f, 0, 0};
  scene.Begin();
  effect.Play();
  // The instances are there right after `Play`, before the first `Advance`, so a burst can be seen
  // in the frame it starts.
  ASSERT_EQ(particles.instances().size(), 20u);
  for (const auto& p : particles.instances()) EXPECT_EQ(p.position, glm::vec3(2, 1, 3));

  particles.Advance(0.2f);
  ASSERT_EQ(particles.live_count(), 20u) << "none lives less than 70 % of its 0.5 s";
  for (const auto& p : particles.instances()) {
    EXPECT_GT(glm::length(p.position - glm::vec3(2, 1, 3)), 0.1f) << "it flew";
    EXPECT_LT(p.color.a, 1.0f) << "it fades";
    EXPECT_GT(p.size, 0.1f);
  }
  // Brings the total to 0.51 s, just past the full lifetime of 0.5 s. Jitter may therefore shorten
  // a life but not lengthen it.
  particles.Advance(0.31f);
  EXPECT_EQ(particles.live_count(), 0u);
  EXPECT_TRUE(particles.instances().empty());
}

TEST(ParticleSystem, BurstsGrowWithTheirObjectAndFallUnderTheirGravity) {
  Scene scene;
  auto& particles = scene.Service<ParticleSystem>();
  ParticleEffect& small = AddEffect(scene, {0, 5, 0}, 1.0f);
  small.burst.count = 1;
  // No speed, drag or jitter leaves gravity as the only influence, so the fall can be worked out
  // exactly.
  small.burst.speed_min = small.burst.speed_max = 0.0f;
  small.burst.gravity = -10.0f;
  small.burst.drag = 0.0f;
  small.burst.lifetime_jitter = 0.0f;
  ParticleEffect& big = AddEffect(scene, {0, 5, 0}, 3.0f);
  // Copied after all the settings above, so the two bursts differ only in the scale of their
  // objects.
  big.burst = small.burst;
  scene.Begin();
  small.Play();
  big.Play();
  particles.Advance(0.1f);
  ASSERT_EQ(particles.instances().size(), 2u);
  const auto& a = particles.instances()[0];
  const auto& b = particles.instances()[1];
  // One step changes the speed first and then moves with the new speed: 10 * 0.1 * 0.1 = 0.1 down,
  // to 4.9. The textbook half of that would fail here.
  EXPECT_NEAR(a.position.y, 5.0f - 10.0f * 0.1f * 0.1f, 1e-5f);
  // Scale 3 triples the fall as well as the size: 0.3 down, to 4.7.
  EXPECT_NEAR(5.0f - b.position.y, 3.0f * (5.0f - a.position.y), 1e-5f);
  EXPECT_NEAR(b.size, 3.0f * a.size, 1e-5f);
}

TEST(ParticleSystem, APileUpStopsAtTheCapAndBadInputSpawnsNothing) {
  Scene scene;
  auto& particles = scene.Service<ParticleSystem>();
  ParticleBurst burst;
  burst.count = 1000;
  // Ten bursts ask for 10000 particles in all. The system must fill up to exactly its cap, not
  // refuse a whole burst that no longer fits.
  for (int i = 0; i < 10; ++i) particles.Burst(burst, {0, 0, 0}, 1.0f);
  EXPECT_EQ(particles.live_count(), ParticleSystem::kMaxParticles);

  // A second scene has its own system, so the count starts from zero again.
  Scene other;
  auto& fresh = other.Service<ParticleSystem>();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A position that is not a number, a scale of zero and a negative count are tried in turn. The
  // count of exactly 3 further down shows that none of them left a particle behind.
  fresh.Burst(burst, {nan, 0, 0}, 1.0f);
  fresh.Burst(burst, {0, 0, 0}, 0.0f);
  burst.count = -5;
  fresh.Burst(burst, {0, 0, 0}, 1.0f);
  burst.count = 3;
  burst.direction = glm::vec3(0);  // no direction: up
  // Without spread all three share one direction, so x has to stay at zero.
  burst.spread_degrees = 0.0f;
  fresh.Burst(burst, {0, 0, 0}, 1.0f);
  ASSERT_EQ(fresh.live_count(), 3u);
  fresh.Advance(0.01f);
  for (const auto& p : fresh.instances()) {
    EXPECT_NEAR(p.position.x, 0.0f, 1e-5f);
    EXPECT_GT(p.position.y, 0.0f);
  }
}

}  // namespace
