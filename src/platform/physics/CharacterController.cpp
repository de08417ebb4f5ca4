#include "platform/physics/CharacterController.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <glm/geometric.hpp>
#include <limits>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace platform::physics {
namespace {

// A stop keeps this gap to what it ran into, so rounding never turns contact into overlap.
constexpr float kContactOffset = 1e-4f;
// This close after a move counts as touching; larger than the gap, so a stop always touches.
constexpr float kSkin = 1e-3f;
// The first leg and two slides.
constexpr int kSweepPasses = 3;
// Already touching, a motion this close to the tangent slides on instead of stopping.
constexpr float kTangentCosine = 1e-5f;
constexpr float kNever = 2.0f;
constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
// Below this the grid's cells would be too many for a step to cross.
constexpr float kMinCellSize = 0.25f;
// Up to this many a look over every filed centre costs less than the grid's cells.
constexpr std::size_t kFlatCrowd = 64;
// More than a capsule can touch at once in a crowd of equals (six round it, and a spare).
constexpr std::size_t kTouchedRoom = 8;

struct Capsule {
  glm::vec3 center;  // world
  float radius;      // world
  float reach_down;  // from the centre to the bottom, cap included
};

// As a CapsuleCollider's: the wider of the horizontal scales.
float WorldRadius(const CharacterController& controller, glm::vec3 scale) {
  return std::abs(controller.radius) * std::max(std::abs(scale.x), std::abs(scale.z));
}

Capsule WorldCapsule(const CharacterController& controller, glm::vec3 position) {
  const glm::vec3 scale = controller.transform().lossy_scale();
  const float radius = WorldRadius(controller, scale);
  const float height = std::abs(controller.height * scale.y);
  return {position + scale * controller.center, radius, std::max(0.5f * height, radius)};
}

bool IsFinite(glm::vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Fraction of `motion` after which a circle at `offset` (mover minus other) is `reach` away,
// or kNever within this motion.
float TimeOfImpact(glm::vec2 offset, glm::vec2 motion, float reach) {
  const float along = glm::dot(offset, motion);
  if (along >= 0.0f) return kNever;  // moving apart or alongside
  const float distance2 = glm::dot(offset, offset);
  const float motion2 = glm::dot(motion, motion);
  const float gap2 = distance2 - reach * reach;
  if (gap2 <= 0.0f) {
    const bool inward = -along > kTangentCosine * std::sqrt(distance2 * motion2);
    return inward ? 0.0f : kNever;
  }
  const float discriminant = along * along - motion2 * gap2;
  if (discriminant < 0.0f) return kNever;
  // The nearer root, written without the cancellation of -b - sqrt(d).
  return gap2 / (-along + std::sqrt(discriminant));
}

// A plain loop the compiler inlines: the list holds a handful at most.
void AddOnce(std::vector<CharacterController*>& list, CharacterController* controller) {
  for (const CharacterController* listed : list) {
    if (listed == controller) return;
  }
  list.push_back(controller);
}

}  // namespace

CharacterController::CharacterController() : touched_(1) { touched_[0].reserve(kTouchedRoom); }

CharacterController::CharacterController(const CharacterController& other)
    : Component(other),
      radius(other.radius),
      height(other.height),
      center(other.center),
      touched_(1) {
  touched_[0].reserve(kTouchedRoom);
}

CharacterController::~CharacterController() {
  if (registry_) registry_->Remove(*this);
}

std::unique_ptr<core::Component> CharacterController::Clone() const {
  return std::make_unique<CharacterController>(*this);
}

void CharacterController::OnEnable() { scene().Service<ControllerRegistry>().Add(*this); }

void CharacterController::OnDisable() {
  if (registry_) registry_->Remove(*this);
}

CollisionFlags CharacterController::Move(glm::vec3 motion) {
  if (!registry_ || !IsFinite(motion)) return CollisionFlags::kNone;
  core::Transform& placement = transform();
  const glm::vec3 position = placement.position();
  const Capsule body = WorldCapsule(*this, position);

  CollisionFlags flags = CollisionFlags::kNone;
  const float bottom = body.center.y - body.reach_down;
  const float rise = std::max(motion.y, -bottom);  // never below the board, even from below it
  if (motion.y <= 0.0f && bottom + rise <= kSkin) flags |= CollisionFlags::kBelow;

  // A listener may move this controller again: each depth of nested moves has a list of its
  // own, kept with its capacity for the moves to come.
  const std::size_t level = depth_;
  if (touched_.size() <= level) touched_.resize(level + 1);
  touched_[level].clear();
  const ControllerRegistry::Circle start{{body.center.x, body.center.z}, body.radius, this};
  const glm::vec2 moved = registry_->Sweep(*this, start, {motion.x, motion.z}, touched_[level]);
  placement.SetPosition(position + glm::vec3(moved.x, rise, moved.y));
  registry_->Moved(*this);
  if (touched_[level].empty()) return flags;
  flags |= CollisionFlags::kSides;

  ++depth_;
  // By index: a nested move may grow touched_ and move the lists.
  for (std::size_t i = 0; i < touched_[level].size(); ++i) {
    if (!is_active_and_enabled()) break;
    CharacterController* other = touched_[level][i];
    if (other->is_active_and_enabled()) on_controller_hit_.Fire(*other);
  }
  --depth_;
  return flags;
}

ControllerRegistry::ControllerRegistry(core::Scene&) {}

ControllerRegistry::~ControllerRegistry() {
  for (CharacterController* controller : controllers_) controller->registry_ = nullptr;
}

void ControllerRegistry::Add(CharacterController& controller) {
  if (controller.registry_) return;
  controller.registry_ = this;
  controller.grid_slot_ = {};
  controller.grid_slot_.order = next_order_++;
  controllers_.push_back(&controller);
  // Room for every controller the list has room for, so that the moves allocate nothing.
  const std::size_t room = controllers_.capacity();
  nearby_.reserve(room);
  near_.reserve(room);
  filed_centers_.reserve(room);
  grid_stale_ = true;
}

void ControllerRegistry::Remove(CharacterController& controller) {
  if (controller.registry_ != this) return;
  controller.registry_ = nullptr;
  std::erase(controllers_, &controller);
  grid_.Remove(controller, controller.grid_slot_);
  if (flat_) grid_stale_ = true;  // the list's places moved up
}

// Where the grid files a controller: under its centre, or, with a radius that reaches any
// distance, nowhere in particular (so every Gather returns it).
glm::vec2 ControllerRegistry::FileUnder(const CharacterController& controller) {
  // From the transform, as every Move reads it, rather than from a sweep's own sums.
  const Capsule body = WorldCapsule(controller, controller.transform().position());
  if (!std::isfinite(body.radius)) return glm::vec2(std::numeric_limits<float>::quiet_NaN());
  max_radius_ = std::max(max_radius_, body.radius);
  return {body.center.x, body.center.z};
}

void ControllerRegistry::Moved(CharacterController& controller) {
  if (grid_stale_ || controller.registry_ != this) return;
  if (flat_) {
    filed_centers_[controller.filed_index_] = FileUnder(controller);
  } else {
    grid_.Place(controller, controller.grid_slot_, FileUnder(controller));
  }
}

void ControllerRegistry::RebuildGrid() {
  filed_centers_.clear();
  max_radius_ = 0.0f;
  for (const CharacterController* controller : controllers_) {
    filed_centers_.push_back(FileUnder(*controller));
  }
  flat_ = controllers_.size() <= kFlatCrowd;
  // Cells as wide as four of the widest: the square round a step's reach then touches two or
  // three cells a side, and what they bring is sifted cheaply by where it was filed.
  grid_.Reset(std::max(4.0f * max_radius_, kMinCellSize), flat_ ? 0 : controllers_.size());
  for (std::size_t i = 0; i < controllers_.size(); ++i) {
    CharacterController& controller = *controllers_[i];
    controller.grid_slot_.Forget();
    controller.filed_index_ = i;
    if (!flat_) grid_.Place(controller, controller.grid_slot_, filed_centers_[i]);
  }
  grid_stale_ = false;
}

// Hot: written out rather than through WorldCapsule, whose returned struct costs more than the
// arithmetic here, and inlined into the gathering loops, where a call costs as much again.
[[gnu::always_inline]] inline void ControllerRegistry::ConsiderNearby(CharacterController& other,
                                                                      const Circle& start,
                                                                      float reach) {
  const core::Transform& placement = other.transform();
  const glm::vec3 position = placement.position();
  const glm::vec3 scale = placement.lossy_scale();
  const glm::vec2 center{position.x + scale.x * other.center.x,
                         position.z + scale.z * other.center.z};
  const float radius = WorldRadius(other, scale);
  const float limit = reach + start.radius + radius + kSkin;
  const glm::vec2 offset = center - start.center;
  if (glm::dot(offset, offset) > limit * limit || other.destroy_pending()) return;
  // Filled in place: a circle built aside and copied in is stored in parts and loaded whole,
  // which the processor cannot forward.
  Circle& circle = nearby_.emplace_back();
  circle.center = center;
  circle.radius = radius;
  circle.controller = &other;
}

// The same controllers in the same order as a scan of them all, which is what the grid only
// speeds up.
void ControllerRegistry::GatherNearby(const CharacterController& mover, const Circle& start,
                                      float reach) {
  nearby_.clear();
  if (grid_stale_) RebuildGrid();
  // Widened past rounding, so that nothing the filter below would take lies outside it.
  const float limit = (reach + start.radius + max_radius_ + kSkin) * 1.001f + kSkin;
  if (flat_) {
    GatherFiled(mover, start, reach, limit);
    return;
  }
  if (grid_.Gather(start.center, limit, near_)) {
    for (const ControllerGrid::Entry& entry : near_) {
      if (entry.controller != &mover) ConsiderNearby(*entry.controller, start, reach);
    }
    // The few that are near, in the order a scan of all would have found them.
    std::sort(nearby_.begin(), nearby_.end(), [](const Circle& a, const Circle& b) {
      return a.controller->grid_slot_.order < b.controller->grid_slot_.order;
    });
    return;
  }
  for (CharacterController* other : controllers_) {
    if (other != &mover) ConsiderNearby(*other, start, reach);
  }
}

// In the list's order, which is the enabling order: nothing to sort. A centre filed apart (not
// finite) is always taken, as the grid takes it.
void ControllerRegistry::GatherFiled(const CharacterController& mover, const Circle& start,
                                     float reach, float limit) {
  // Hot: the distances are tested without a branch into one bit per filed centre (a flat list
  // holds no more than a word has bits), and only the few near are then looked at, in order.
  static_assert(kFlatCrowd <= 64);
  const glm::vec2* filed = filed_centers_.data();
  const std::size_t count = filed_centers_.size();
  const float limit2 = limit * limit;
  std::uint64_t near_bits = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const float dx = filed[i].x - start.center.x;
    const float dz = filed[i].y - start.center.y;
    near_bits |= static_cast<std::uint64_t>(!(dx * dx + dz * dz > limit2)) << i;
  }
  CharacterController* const* all = controllers_.data();
  for (; near_bits != 0; near_bits &= near_bits - 1) {
    CharacterController* other = all[std::countr_zero(near_bits)];
    if (other != &mover) ConsiderNearby(*other, start, reach);
  }
}

glm::vec2 ControllerRegistry::Sweep(const CharacterController& mover, const Circle& start,
                                    glm::vec2 motion, std::vector<CharacterController*>& touched) {
  GatherNearby(mover, start, glm::length(motion));
  glm::vec2 at = start.center;
  glm::vec2 left = motion;
  for (int pass = 0; pass < kSweepPasses && glm::dot(left, left) > 0.0f; ++pass) {
    // The first met; a tie goes to the earlier in the list. Chosen without a branch, as which
    // circle comes first is anyone's guess.
    float first_time = 1.0f;
    std::size_t first_index = kNone;
    for (std::size_t i = 0; i < nearby_.size(); ++i) {
      const Circle& other = nearby_[i];
      const float time =
          TimeOfImpact(at - other.center, left, start.radius + other.radius + kContactOffset);
      const bool earlier = time < first_time || (first_index == kNone && time <= first_time);
      first_time = earlier ? time : first_time;
      first_index = earlier ? i : first_index;
    }
    at += left * first_time;
    if (first_index == kNone) break;
    const Circle* first = &nearby_[first_index];
    AddOnce(touched, first->controller);
    // Slide: what is left of the motion loses its part into the circle.
    left *= 1.0f - first_time;
    const glm::vec2 away = at - first->center;
    left -= std::min(glm::dot(left, away), 0.0f) / glm::dot(away, away) * away;
  }
  for (const Circle& other : nearby_) {
    const float reach = start.radius + other.radius + kSkin;
    const glm::vec2 offset = at - other.center;
    if (glm::dot(offset, offset) <= reach * reach) AddOnce(touched, other.controller);
  }
  return at - start.center;
}

}  // namespace platform::physics
