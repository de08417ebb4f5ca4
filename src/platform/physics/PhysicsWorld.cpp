#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"

namespace platform::physics {
namespace {

btVector3 ToBullet(glm::vec3 v) { return {v.x, v.y, v.z}; }
glm::vec3 FromBullet(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

bool IsFinite(glm::vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// Declared in teardown order: the world goes before the parts it uses.
struct PhysicsWorld::Bullet {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
};

PhysicsWorld::PhysicsWorld(core::Scene&) : bullet_(std::make_unique<Bullet>()) {}

PhysicsWorld::~PhysicsWorld() {
  while (!colliders_.empty()) Remove(*colliders_.back());
}

void PhysicsWorld::Run(core::FramePhase) {
  // Nothing moves on its own yet: colliders follow their objects at query time.
}

void PhysicsWorld::Add(Collider& collider) {
  if (collider.world_) return;
  collider.world_ = this;
  colliders_.push_back(&collider);
  bullet_->world.addCollisionObject(&collider.SyncBody());
}

void PhysicsWorld::Remove(Collider& collider) {
  if (collider.world_ != this) return;
  bullet_->world.removeCollisionObject(collider.body_.get());
  collider.world_ = nullptr;
  std::erase(colliders_, &collider);
}

void PhysicsWorld::SyncColliders() {
  for (Collider* collider : colliders_) collider->SyncBody();
  bullet_->world.updateAabbs();
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const core::Ray& ray, float max_distance) {
  std::vector<RaycastHit> hits;
  const float length = glm::length(ray.direction);
  if (!(max_distance > 0.0f) || !(length > 0.0f) || !IsFinite(ray.origin) ||
      !IsFinite(ray.direction)) {
    return hits;
  }
  // An unbounded ray is cut where float precision still places hits sensibly.
  const float reach = std::min(max_distance, 1e7f);
  const glm::vec3 from = ray.origin;
  const glm::vec3 to = ray.origin + ray.direction / length * reach;

  SyncColliders();
  btCollisionWorld::AllHitsRayResultCallback found(ToBullet(from), ToBullet(to));
  // Bullet's default convex ray test is off by millimetres at a few metres and tilts normals;
  // the GJK cast lands on the surface.
  found.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  bullet_->world.rayTest(found.m_rayFromWorld, found.m_rayToWorld, found);

  hits.reserve(static_cast<std::size_t>(found.m_collisionObjects.size()));
  for (int i = 0; i < found.m_collisionObjects.size(); ++i) {
    auto* collider = static_cast<Collider*>(found.m_collisionObjects[i]->getUserPointer());
    if (collider->destroyPending()) continue;
    const float fraction = found.m_hitFractions[i];
    RaycastHit hit;
    hit.point = FromBullet(found.m_hitPointWorld[i]);
    hit.normal = FromBullet(found.m_hitNormalWorld[i]);
    if (glm::length(hit.normal) > 0.0f) hit.normal = glm::normalize(hit.normal);
    hit.distance = fraction * reach;
    hit.collider = collider;
    hit.gameObject = &collider->gameObject();
    hits.push_back(hit);
  }
  std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
    return a.distance < b.distance;
  });
  return hits;
}

std::vector<RaycastHit> RaycastAll(core::Scene& scene, const core::Ray& ray, float max_distance) {
  return scene.Service<PhysicsWorld>().RaycastAll(ray, max_distance);
}

}  // namespace platform::physics
