#include "platform/physics/PhysicsWorld.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <limits>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"

namespace platform::physics {
namespace {

// Below this Bullet would take a dynamic body for a static one.
constexpr float kMinMass = 1e-6f;
// Bullet puts a body to sleep after two seconds at rest; a rag doll lies still long before that,
// and its whole time on the board is a few seconds, so time at rest counts this many times over.
// Slow in the air is the top of a bounce, so there the time counts less than lying on something.
constexpr float kRestHurry = 8.0f;
constexpr float kTouchingRestHurry = 40.0f;
// Bullet's own time at rest before sleep: a body that meets no other bodies and has lain still
// this long is pinned where it lies, even while the rest of its island moves.
constexpr float kPinnedAfter = 2.0f;
// A body that meets no other bodies and lies on something this long after its launch is pinned
// however it still slides or rocks: a fallen doll's light head would swing on for a second.
constexpr float kSettledAfter = 1.0f;
// Deeper than this into what it lies on, a body is not at rest yet, however slow: Bullet's own
// depth past which it still pushes bodies apart.
constexpr float kRestingDepth = 0.04f;
// Twice Bullet's: a fallen doll still sliding or rocking this slowly is at rest to the eye, and
// the time at rest must pass below them without a break (a quarter of a second, longer than any
// moment at the top of a bounce).
constexpr float kSleepSpeed = 1.6f;  // m/s
constexpr float kSleepSpin = 2.0f;   // rad/s
constexpr int kSolverIterations = 4;
// Rays carry a group of their own, so that colliders only rays should meet (those of kinematic
// bodies) can take rays and nothing else.
constexpr int kRayGroup = 1 << 6;

bool IsFinite(glm::vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool InWorld(const btCollisionObject* object) {
  return object && object->getBroadphaseHandle() != nullptr;
}

int Depth(const core::Transform& transform) {
  int depth = 0;
  for (const core::Transform* t = transform.parent(); t; t = t->parent()) ++depth;
  return depth;
}

}  // namespace

// Declared in teardown order: the worlds go before the parts they use. What only rays meet
// lives in a world of its own, so the steps never walk over it.
struct PhysicsWorld::Bullet {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  btCollisionDispatcher ray_dispatcher{&configuration};
  btDbvtBroadphase ray_broadphase;
  btCollisionWorld rays{&ray_dispatcher, &ray_broadphase, &configuration};
};

PhysicsWorld::PhysicsWorld(core::Scene&) : bullet_(std::make_unique<Bullet>()) {
  bullet_->world.setGravity(ToBullet(gravity_));
  // Static objects sleep and Sync keeps their bounds; the step only refreshes what it moves.
  bullet_->world.setForceUpdateAllAabbs(false);
  // Four of Bullet's ten: plenty for three-part dolls, and the solver is most of a step.
  bullet_->world.getSolverInfo().m_numIterations = kSolverIterations;
  ReserveLists();
}

// Shots and effects come and go mid-frame in a battle: room for a full board's colliders, bodies
// and joints is made with the world, so registering them then allocates nothing.
void PhysicsWorld::ReserveLists() {
  constexpr std::size_t kRoom = 512;
  colliders_.reserve(kRoom);
  solid_statics_.reserve(kRoom);
  bodies_.reserve(kRoom);
  dynamic_.reserve(kRoom);
  write_order_.reserve(kRoom);
  joints_.reserve(kRoom);
}

PhysicsWorld::~PhysicsWorld() {
  while (!joints_.empty()) Remove(*joints_.back());
  while (!bodies_.empty()) Remove(*bodies_.back());
  while (!colliders_.empty()) Remove(*colliders_.back());
}

void PhysicsWorld::Run(core::FramePhase phase) {
  if (phase == core::FramePhase::kFixedStep) Step(core::Time::fixed_delta_time());
}

void PhysicsWorld::SetGravity(glm::vec3 gravity) {
  gravity_ = gravity;
  bullet_->world.setGravity(ToBullet(gravity));
}

void PhysicsWorld::SetStepsPerSimulation(int steps) { steps_per_simulation_ = std::max(steps, 1); }

int PhysicsWorld::body_count() const {
  return static_cast<int>(std::count_if(bodies_.begin(), bodies_.end(),
                                        [](const RigidBody* body) { return body->collider_; }));
}

// ---------------------------------------------------------------------------------------------
// Membership. A registered collider is in a Bullet world once: in the simulated one through its
// body when that is dynamic, or as a plain static object that dynamic bodies land on; otherwise
// (not solid, or a kinematic body) in the one only rays look at.

void PhysicsWorld::Add(Collider& collider) {
  if (collider.world_) return;
  collider.world_ = this;
  colliders_.push_back(&collider);
  RigidBody* body = collider.game_object().GetComponent<RigidBody>();
  if (body && body->world_ == this && !body->collider_) Link(*body, collider);
  Enter(collider);
}

void PhysicsWorld::Remove(Collider& collider) {
  if (collider.world_ != this) return;
  Leave(collider);
  collider.world_ = nullptr;
  std::erase(colliders_, &collider);
  if (RigidBody* body = collider.rigid_body_) Unlink(*body);
}

void PhysicsWorld::Add(RigidBody& body) {
  if (body.world_) return;
  body.world_ = this;
  bodies_.push_back(&body);
  // A doll's parts turn dynamic as it falls, in play: room for them is made as they come.
  dynamic_.reserve(bodies_.capacity());
  write_order_.reserve(bodies_.capacity());
  Collider* collider = body.game_object().GetComponent<Collider>();
  if (!collider || collider->world_ != this) return;  // waits for its collider
  if (collider->rigid_body_) {
    core::Log::Error("\"" + body.game_object().name() + "\" has more than one RigidBody");
    return;
  }
  Leave(*collider);
  Link(body, *collider);
  Enter(*collider);
}

void PhysicsWorld::Remove(RigidBody& body) {
  if (body.world_ != this) return;
  if (Collider* collider = body.collider_) {
    Leave(*collider);
    Unlink(body);
    Enter(*collider);
  }
  body.world_ = nullptr;
  std::erase(bodies_, &body);
}

void PhysicsWorld::Add(Joint& joint) {
  if (joint.world_) return;
  joint.world_ = this;
  joints_.push_back(&joint);
  joints_stale_ = true;
}

void PhysicsWorld::Remove(Joint& joint) {
  if (joint.world_ != this) return;
  Disconnect(joint);
  joint.world_ = nullptr;
  std::erase(joints_, &joint);
}

void PhysicsWorld::Reconfigure(RigidBody& body) {
  if (!body.collider_) return;
  Leave(*body.collider_);
  Enter(*body.collider_);
}

void PhysicsWorld::Link(RigidBody& body, Collider& collider) {
  collider.rigid_body_ = &body;
  body.collider_ = &collider;
}

void PhysicsWorld::Unlink(RigidBody& body) {
  body.collider_->rigid_body_ = nullptr;
  body.collider_ = nullptr;
}

// Takes the collider's Bullet object out of the world, and the joints of its body with it.
void PhysicsWorld::Leave(Collider& collider) {
  joints_stale_ = true;
  if (RigidBody* body = collider.rigid_body_) {
    DisconnectAll(*body);
    if (body->simulated()) {
      bullet_->world.removeRigidBody(body->body_.get());
      std::erase(dynamic_, body);
      body->pinned_ = false;
    }
  }
  if (InWorld(collider.body_.get())) {
    HomeOf(collider).removeCollisionObject(collider.body_.get());
    std::erase(solid_statics_, &collider);
  }
}

// Puts the collider's Bullet object into the world, if the collider is registered.
void PhysicsWorld::Enter(Collider& collider) {
  if (collider.world_ != this) return;
  joints_stale_ = true;
  const RigidBody* body = collider.rigid_body_;
  if (body && !body->kinematic_) {
    Simulate(*collider.rigid_body_);
    return;
  }
  Sync(collider);
  btCollisionObject& plain = collider.PlainBody();
  collider.ray_only_ = body || !collider.solid_;
  if (collider.ray_only_) {
    bullet_->rays.addCollisionObject(&plain, btBroadphaseProxy::KinematicFilter, kRayGroup);
  } else {
    bullet_->world.addCollisionObject(
        &plain, btBroadphaseProxy::StaticFilter,
        btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    solid_statics_.push_back(&collider);
  }
  plain.forceActivationState(ISLAND_SLEEPING);  // the step leaves it alone
}

void PhysicsWorld::Refilter(Collider& collider) {
  if (collider.world_ != this) return;
  Leave(collider);
  Enter(collider);
}

// Puts a dynamic body into the world, at rest where its object is, awake.
void PhysicsWorld::Simulate(RigidBody& body) {
  Launch(body);
  dynamic_.push_back(&body);
}

void PhysicsWorld::Launch(RigidBody& body) {
  body.pinned_ = false;
  body.time_moving_ = 0.0f;
  Collider& collider = *body.collider_;
  if (!body.body_) {
    body.body_ = std::make_unique<btRigidBody>(
        btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, nullptr));
  }
  btRigidBody& rigid = *body.body_;
  rigid.setUserPointer(&collider);
  collider.SyncShape();
  rigid.setCollisionShape(collider.shape_.get());
  SetMass(body);
  rigid.setCollisionFlags(rigid.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT |
                                                        btCollisionObject::CF_KINEMATIC_OBJECT));
  rigid.forceActivationState(ACTIVE_TAG);  // a sleeping body would ignore forces
  rigid.setDeactivationTime(0.0f);
  rigid.setSleepingThresholds(kSleepSpeed, kSleepSpin);
  // Chunky boxes tumbling for a second: the gyroscopic term changes nothing one could see.
  rigid.setFlags(rigid.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
  const btTransform pose = ShapeTransform(body.transform(), collider.center);
  const btVector3 zero(0.0f, 0.0f, 0.0f);
  rigid.setWorldTransform(pose);
  rigid.setInterpolationWorldTransform(pose);
  rigid.setLinearVelocity(zero);
  rigid.setAngularVelocity(zero);
  rigid.setInterpolationLinearVelocity(zero);
  rigid.setInterpolationAngularVelocity(zero);
  rigid.clearForces();
  const int meets =
      body.hits_bodies ? btBroadphaseProxy::AllFilter : btBroadphaseProxy::StaticFilter | kRayGroup;
  bullet_->world.addRigidBody(&rigid, btBroadphaseProxy::DefaultFilter, meets);
}

// A body that meets nothing but static colliders and rays, lying still on one: it stays in the
// world as a static object only rays meet, out of its island, and costs the steps nothing.
// Joints still hold to it; a force or the loss of a joint launches it again from where it is.
void PhysicsWorld::Pin(RigidBody& body) {
  btRigidBody& rigid = *body.body_;
  bullet_->world.removeRigidBody(&rigid);
  const btVector3 zero(0.0f, 0.0f, 0.0f);
  rigid.setLinearVelocity(zero);
  rigid.setAngularVelocity(zero);
  rigid.setMassProps(0.0f, zero);  // static: asleep for good, immovable by what it is joined to
  bullet_->world.addRigidBody(&rigid, btBroadphaseProxy::DefaultFilter, kRayGroup);
  body.pinned_ = true;
}

void PhysicsWorld::Unpin(RigidBody& body) {
  bullet_->world.removeRigidBody(body.body_.get());
  Launch(body);
}

void PhysicsWorld::SetMass(RigidBody& body) {
  btRigidBody& rigid = *body.body_;
  const float mass = std::max(body.mass, kMinMass);
  btVector3 inertia(0.0f, 0.0f, 0.0f);
  rigid.getCollisionShape()->calculateLocalInertia(mass, inertia);
  rigid.setMassProps(mass, inertia);
  rigid.updateInertiaTensor();
}

// ---------------------------------------------------------------------------------------------
// Placement

// Brings the collider's shape to its object's scale and, unless the simulation owns its pose,
// to its object's placement.
void PhysicsWorld::Sync(Collider& collider) {
  RigidBody* body = collider.rigid_body_;
  const bool simulated = body && body->simulated();
  btCollisionObject& object = simulated ? *body->body_ : collider.PlainBody();
  btCollisionWorld& home = simulated ? bullet_->world : HomeOf(collider);
  collider.SyncShape();
  bool moved = false;
  if (simulated && body->pinned_ && object.getCollisionShape() != collider.shape_.get()) {
    Unpin(*body);  // launched again with the new shape
  }
  if (object.getCollisionShape() != collider.shape_.get()) {
    object.setCollisionShape(collider.shape_.get());
    if (simulated) SetMass(*body);
    // Pairs cached for the old shape must not outlive it.
    if (btBroadphaseProxy* proxy = object.getBroadphaseHandle()) {
      home.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(proxy,
                                                                           home.getDispatcher());
    }
    moved = true;
  }
  if (!simulated) {
    const btTransform pose = ShapeTransform(collider.transform(), collider.center);
    if (!(pose == object.getWorldTransform())) {
      object.setWorldTransform(pose);
      moved = true;
    }
  }
  if (moved && InWorld(&object)) home.updateSingleAabb(&object);
}

btCollisionWorld& PhysicsWorld::HomeOf(const Collider& collider) {
  return collider.ray_only_ ? bullet_->rays : bullet_->world;
}

void PhysicsWorld::SyncColliders() {
  for (Collider* collider : colliders_) Sync(*collider);
  bullet_->world.updateAabbs();  // the simulated ones, which moved after the step's own update
}

// ---------------------------------------------------------------------------------------------
// Joints

// Only joints whose bodies came, went or turned, or whose partner was set anew, can connect or
// disconnect; the rest keep what they have.
void PhysicsWorld::SyncJoints() {
  const bool stale = joints_stale_;
  joints_stale_ = false;
  for (Joint* joint : joints_) {
    if (!stale && joint->synced_with_ == joint->connected_body.handle()) {
      if (joint->kinematic_) FollowKinematic(*joint);
      continue;
    }
    joint->synced_with_ = joint->connected_body.handle();
    RigidBody* other = joint->connected_body.get();
    RigidBody* own =
        other && other->world_ == this && other->collider_ ? joint->OwnBody() : nullptr;
    const bool wanted =
        own && own != other && own->collider_ && (!own->kinematic_ || !other->kinematic_);
    if (joint->constraint_ && (!wanted || joint->body_a_ != own || joint->body_b_ != other)) {
      Disconnect(*joint);
    }
    if (wanted && !joint->constraint_) Connect(*joint, *own, *other);
    if (joint->kinematic_) FollowKinematic(*joint);
  }
}

// Hangs from where the kinematic body is now.
void PhysicsWorld::FollowKinematic(Joint& joint) {
  const RigidBody& still = *joint.kinematic_;
  joint.constraint_->setPivotB(ShapeTransform(still.transform(), still.collider_->center) *
                               ToBullet(joint.pivot_in_kinematic_));
}

void PhysicsWorld::Connect(Joint& joint, RigidBody& a, RigidBody& b) {
  const btVector3 pivot = ToBullet(joint.transform().TransformPoint(joint.anchor));
  RigidBody& moving = a.kinematic_ ? b : a;
  RigidBody& other = a.kinematic_ ? a : b;
  const btVector3 in_moving = moving.body_->getWorldTransform().invXform(pivot);
  if (other.kinematic_) {
    const btTransform still = ShapeTransform(other.transform(), other.collider_->center);
    joint.constraint_ = std::make_unique<btPoint2PointConstraint>(*moving.body_, in_moving);
    joint.kinematic_ = &other;
    joint.pivot_in_kinematic_ = FromBullet(still.invXform(pivot));
  } else {
    joint.constraint_ = std::make_unique<btPoint2PointConstraint>(
        *moving.body_, *other.body_, in_moving, other.body_->getWorldTransform().invXform(pivot));
  }
  joint.body_a_ = &a;
  joint.body_b_ = &b;
  bullet_->world.addConstraint(joint.constraint_.get(), true);  // joined parts never collide
}

void PhysicsWorld::Disconnect(Joint& joint) {
  if (!joint.constraint_) return;
  bullet_->world.removeConstraint(joint.constraint_.get());
  // A body asleep on its joint must notice that nothing holds it any more.
  for (RigidBody* body : {joint.body_a_, joint.body_b_}) {
    if (body->pinned_) {
      Unpin(*body);
    } else if (body->body_) {
      body->body_->activate(true);
    }
  }
  joint.constraint_.reset();
  joint.body_a_ = nullptr;
  joint.body_b_ = nullptr;
  joint.kinematic_ = nullptr;
}

void PhysicsWorld::DisconnectAll(const RigidBody& body) {
  for (Joint* joint : joints_) {
    if (joint->body_a_ == &body || joint->body_b_ == &body) Disconnect(*joint);
  }
}

// ---------------------------------------------------------------------------------------------
// Stepping

void PhysicsWorld::Step(float fixed_dt) {
  time_waited_ += fixed_dt;
  if (++steps_waited_ < steps_per_simulation_) return;
  const float dt = time_waited_;
  time_waited_ = 0.0f;
  steps_waited_ = 0;
  // Over a longer step the same push is a smaller force.
  const float force_share = fixed_dt / dt;
  for (RigidBody* body : dynamic_) {
    if (body->pending_force_ == glm::vec3(0.0f)) continue;
    if (body->pinned_) Unpin(*body);
    body->body_->applyCentralForce(ToBullet(body->pending_force_ * force_share));
    body->body_->activate(true);
    body->pending_force_ = glm::vec3(0.0f);
  }
  // Asleep, nothing moves until a force or a waking body reaches it: the fallen lie still.
  if (std::none_of(dynamic_.begin(), dynamic_.end(),
                   [](const RigidBody* body) { return body->body_->isActive(); })) {
    return;
  }
  // Solid static colliders may have moved with their objects; the rest only matter to rays and
  // wait for the next one.
  for (Collider* collider : solid_statics_) Sync(*collider);
  for (RigidBody* body : dynamic_) Sync(*body->collider_);  // a new scale is a new shape
  SyncJoints();
  bullet_->world.stepSimulation(dt, 0);
  HurryRest(dt);
  WriteBack();
}

void PhysicsWorld::HurryRest(float dt) {
  MarkTouching();
  for (RigidBody* body : dynamic_) {
    btRigidBody& rigid = *body->body_;
    if (!rigid.isActive()) continue;
    body->time_moving_ += dt;
    const bool on_something = std::abs(rigid.getUserIndex()) == touch_stamp_;
    if (on_something && !body->hits_bodies && body->time_moving_ >= kSettledAfter) {
      Pin(*body);
      continue;
    }
    const btScalar rested = rigid.getDeactivationTime();
    if (!(rested > 0)) continue;
    const bool lying = rigid.getUserIndex() == touch_stamp_;
    rigid.setDeactivationTime(rested + dt * ((lying ? kTouchingRestHurry : kRestHurry) - 1));
    if (lying && !body->hits_bodies && rigid.getDeactivationTime() >= kPinnedAfter) Pin(*body);
  }
}

// Stamps every object that lies on something after the step, and with the stamp's negative
// those still sunk into something: the solver is pushing them out, slowly, and they must not
// fall asleep in the middle of it.
void PhysicsWorld::MarkTouching() {
  // Never -1, Bullet's unset index, nor its negative.
  touch_stamp_ = touch_stamp_ < std::numeric_limits<int>::max() ? touch_stamp_ + 1 : 2;
  touch_stamp_ = std::max(touch_stamp_, 2);
  btDispatcher& dispatcher = *bullet_->world.getDispatcher();
  for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
    const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
    if (manifold->getNumContacts() == 0) continue;
    btScalar deepest = 0;
    for (int k = 0; k < manifold->getNumContacts(); ++k) {
      deepest = std::min(deepest, manifold->getContactPoint(k).getDistance());
    }
    const int stamp = deepest < -kRestingDepth ? -touch_stamp_ : touch_stamp_;
    for (const btCollisionObject* object : {manifold->getBody0(), manifold->getBody1()}) {
      auto* marked = const_cast<btCollisionObject*>(object);
      if (marked->getUserIndex() != -touch_stamp_) marked->setUserIndex(stamp);
    }
  }
}

void PhysicsWorld::WriteBack() {
  // Parents first: a parent written after its child would carry the child off its pose.
  // Ties keep the bodies' order by their rank: a stable sort would allocate every step.
  write_order_.clear();
  for (std::size_t rank = 0; rank < dynamic_.size(); ++rank) {
    RigidBody* body = dynamic_[rank];
    if (body->body_->isActive()) write_order_.emplace_back(Depth(body->transform()), rank, body);
  }
  std::sort(write_order_.begin(), write_order_.end());
  for (const auto& [depth, rank, body] : write_order_) {
    const btTransform& pose = body->body_->getWorldTransform();
    const glm::quat rotation = FromBullet(pose.getRotation());
    core::Transform& placement = body->transform();
    placement.SetRotation(rotation);
    placement.SetPosition(FromBullet(pose.getOrigin()) -
                          rotation * (placement.lossy_scale() * body->collider_->center));
  }
}

// ---------------------------------------------------------------------------------------------
// Queries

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
  found.m_collisionFilterGroup = kRayGroup;
  // Bullet's default convex ray test is off by millimetres at a few metres and tilts normals;
  // the GJK cast lands on the surface.
  found.m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
  bullet_->world.rayTest(found.m_rayFromWorld, found.m_rayToWorld, found);
  bullet_->rays.rayTest(found.m_rayFromWorld, found.m_rayToWorld, found);

  hits.reserve(static_cast<std::size_t>(found.m_collisionObjects.size()));
  for (int i = 0; i < found.m_collisionObjects.size(); ++i) {
    auto* collider = static_cast<Collider*>(found.m_collisionObjects[i]->getUserPointer());
    if (collider->destroy_pending()) continue;
    const float fraction = found.m_hitFractions[i];
    RaycastHit hit;
    hit.point = FromBullet(found.m_hitPointWorld[i]);
    hit.normal = FromBullet(found.m_hitNormalWorld[i]);
    if (glm::length(hit.normal) > 0.0f) hit.normal = glm::normalize(hit.normal);
    hit.distance = fraction * reach;
    hit.collider = collider;
    hit.game_object = &collider->game_object();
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
