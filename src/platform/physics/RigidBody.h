#pragma once

#include <glm/vec3.hpp>
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/ObjRef.h"

class btPoint2PointConstraint;
class btRigidBody;

namespace platform::physics {

class Collider;
class PhysicsWorld;

/// Gives its object's Collider (required, on the same object) a body. A dynamic body is
/// simulated: it falls under the world's gravity, lands on static colliders and other dynamic
/// bodies, and after every fixed step writes its pose back to its object's transform (moving
/// the transform of a dynamic body by hand has no lasting effect). One that has lain still (or
/// crept along slower than the eye would notice) for about a quarter of a second falls asleep:
/// the steps leave it be until a force, a moving body or the loss of a joint wakes it. A
/// kinematic body stays out
/// of the simulation, so living rag dolls cost the step nothing: its collider follows the
/// object's transform for raycasts and joints, but dynamic bodies pass through it. Its Bullet
/// objects are built when it first turns dynamic and never copied.
class RigidBody : public core::Component {
 public:
  RigidBody();
  RigidBody(const RigidBody& other);  // settings only
  ~RigidBody() override;

  std::unique_ptr<core::Component> Clone() const override;

  /// Read whenever the body turns dynamic; kept above a tiny positive minimum.
  float mass = 1.0f;
  /// Read whenever the body turns dynamic. False: it passes through other dynamic bodies and
  /// lands on static colliders only, so it comes to rest and sleeps on its own, whatever falls
  /// beside it (a body it is jointed to still holds it). Lying still on a collider it is then
  /// held there at once, asleep even while the bodies joined to it still move.
  bool hits_bodies = true;

  bool is_kinematic() const { return kinematic_; }
  /// Turning dynamic starts from rest at the object's current pose, awake.
  void SetKinematic(bool kinematic);

  /// Pushes a dynamic body with `force` over the next fixed step: its velocity changes by
  /// force / mass * fixed step. Forces add up until that step; kinematic bodies ignore them.
  void AddForce(glm::vec3 force);

  /// World velocity of the body's centre; zero unless it is simulated.
  glm::vec3 velocity() const;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;

  /// True while it is simulated: dynamic, with its collider, in the world.
  bool simulated() const;

  PhysicsWorld* world_ = nullptr;  // set while registered
  Collider* collider_ = nullptr;   // set while registered with its registered collider
  std::unique_ptr<btRigidBody> body_;
  glm::vec3 pending_force_{0.0f};
  bool kinematic_ = false;
  bool pinned_ = false;  // simulated, but held still as a static object (see PhysicsWorld::Pin)
  float time_moving_ = 0.0f;  // simulated time since it was last launched
};

/// A ball joint between this object's RigidBody and `connected_body`, pinned at `anchor`. It
/// holds while at least one of the two is dynamic: two dynamic bodies swing about the pivot
/// together, a dynamic one joined to a kinematic one hangs from where that one is now. It is
/// made at the next fixed step, from where the bodies then are, and goes as soon as either
/// body leaves or turns.
class Joint : public core::Component {
 public:
  Joint();
  Joint(const Joint& other);  // settings only
  ~Joint() override;

  std::unique_ptr<core::Component> Clone() const override;

  core::ObjRef<RigidBody> connected_body;
  /// The pivot, local to this object; read when the constraint is made.
  glm::vec3 anchor{0.0f};

  /// True while the constraint holds.
  bool connected() const { return constraint_ != nullptr; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;

  RigidBody* OwnBody();

  PhysicsWorld* world_ = nullptr;     // set while registered
  core::ObjRef<RigidBody> own_body_;  // cache of this object's RigidBody
  std::unique_ptr<btPoint2PointConstraint> constraint_;
  // What the constraint joins; valid while it exists.
  RigidBody* body_a_ = nullptr;
  RigidBody* body_b_ = nullptr;
  RigidBody* kinematic_ = nullptr;  // the one the constraint follows, when one is kinematic
  glm::vec3 pivot_in_kinematic_{0.0f};
  core::ObjHandle synced_with_;  // connected_body when the world last looked at this joint
};

}  // namespace platform::physics
