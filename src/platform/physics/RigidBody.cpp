/*
 * Ties bodies and ball joints to the scene's PhysicsWorld and keeps the settings and forces it
 * works from. Enabling a component adds it to the world; disabling or destroying it takes it out
 * again if world_ is still set. The Bullet objects are not built here: a registered body that has
 * its collider asks the world to reconfigure it when it turns kinematic or dynamic.
 */
#include "platform/physics/RigidBody.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform::physics {

RigidBody::RigidBody() = default;

// The copy has no world, collider, Bullet body or pending force, so it takes no part in physics
// until its own OnEnable.
RigidBody::RigidBody(const RigidBody& other)
    : Component(other),
      mass(other.mass),
      hits_bodies(other.hits_bodies),
      kinematic_(other.kinematic_) {}

RigidBody::~RigidBody() {
  // The scene disables components before freeing them; this only guards odd teardown orders.
  if (world_) world_->Remove(*this);
}

std::unique_ptr<core::Component> RigidBody::Clone() const {
  return std::make_unique<RigidBody>(*this);
}

void RigidBody::OnEnable() {
  if (!game_object().GetComponent<Collider>()) {
    core::Log::Error("RigidBody on \"" + game_object().name() +
                     "\" needs a Collider on its object");
  }
  scene().Service<PhysicsWorld>().Add(*this);
}

void RigidBody::OnDisable() {
  if (world_) world_->Remove(*this);
}

void RigidBody::SetKinematic(bool kinematic) {
  if (kinematic_ == kinematic) return;
  kinematic_ = kinematic;
  // Otherwise pushes gathered while dynamic would act when the body next turns dynamic.
  if (kinematic) pending_force_ = glm::vec3(0.0f);
  if (world_ && collider_) world_->Reconfigure(*this);
}

void RigidBody::AddForce(glm::vec3 force) {
  // One NaN or infinite component would stay in the sum through every later addition.
  if (kinematic_ || !std::isfinite(force.x) || !std::isfinite(force.y) || !std::isfinite(force.z)) {
    return;
  }
  pending_force_ += force;
}

glm::vec3 RigidBody::velocity() const {
  return simulated() ? FromBullet(body_->getLinearVelocity()) : glm::vec3(0.0f);
}

// A Bullet body can exist outside a Bullet world; it has a broadphase handle only while it is in
// one.
bool RigidBody::simulated() const { return body_ && body_->getBroadphaseHandle(); }

Joint::Joint() = default;

Joint::Joint(const Joint& other)
    : Component(other), connected_body(other.connected_body), anchor(other.anchor) {}

Joint::~Joint() {
  if (world_) world_->Remove(*this);
}

std::unique_ptr<core::Component> Joint::Clone() const { return std::make_unique<Joint>(*this); }

void Joint::OnEnable() {
  if (!game_object().GetComponent<RigidBody>()) {
    core::Log::Error("Joint on \"" + game_object().name() + "\" needs a RigidBody on its object");
  }
  scene().Service<PhysicsWorld>().Add(*this);
}

void Joint::OnDisable() {
  if (world_) world_->Remove(*this);
}

RigidBody* Joint::OwnBody() {
  RigidBody* body = own_body_.get();
  if (!body) {
    body = game_object().GetComponent<RigidBody>();
    own_body_ = body;
  }
  return body;
}

}  // namespace platform::physics
